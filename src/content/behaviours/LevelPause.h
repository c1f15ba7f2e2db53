// Pause in a level: Escape or P opens the pause panel (Resume, Retry, Home)
// and stops the level's time — its timers, the character, the guns and
// their bullets, moving platforms, particles and every rigid body — until
// Resume puts each back as it was. The Try Again panel is no pause: the loss
// timer runs on under it, so a level left there is still lost on time.
// Escape is also the back key the ad manager listens to; the pause only
// reads it, so the ad manager still hears it.
#pragma once

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace bh::content {

class LevelPause : public Behaviour {
 public:
  const char* KindName() const override { return "LevelPause"; }
  Ref<GameObject> panel;          // the pause panel, hidden until a pause
  Ref<GameObject> tryAgainPanel;  // the game-over panel of the dead zones
  Ref<Behaviour> levelKeys;       // the HUD's own button keys, resting while paused

  void Update() override;
  void Pause();
  void Resume();
  bool paused() const { return paused_; }

 private:
  bool paused_ = false;
  std::vector<Ref<Behaviour>> stopped_;
  struct Held {
    Ref<Rigidbody> body;
    bool wasKinematic;
  };
  std::vector<Held> bodies_;
};

}  // namespace bh::content
