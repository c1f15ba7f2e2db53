// On the player: a fall into a dead zone shows the game-over panel; the
// level scene stays and the panel's buttons lead on.
#pragma once

#include "platform/engine/Components.h"
#include "platform/physics/Physics.h"

namespace bh {

class Collide : public Behaviour {
 public:
  const char* KindName() const override { return "Collide"; }
  Ref<Button> restart;
  Ref<Text> gameover;
  Ref<RectTransform> GameoverPanel;

  void OnTriggerEnter(Collider& other) override;
};

}  // namespace bh
