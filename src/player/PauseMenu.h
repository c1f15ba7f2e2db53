// The sandbox pause and options menu.
#pragma once

#include <vector>

#include "platform/components.h"
#include "platform/engine.h"

namespace bh {

class PauseMenu : public Behaviour {
 public:
  const char* KindName() const override { return "PauseMenu"; }
  Ref<GameObject> menuObj;
  Ref<GameObject> mainObj;
  Ref<GameObject> optionsObj;
  Ref<GameObject> newLvlObj;
  Ref<AudioSource> _music;
  std::vector<Ref<Text>> musicTexts;
  std::vector<Ref<Text>> graphicsTexts;
  std::vector<Ref<Text>> invMouseTexts;
  int mode = 0;
  bool paused = false;
  bool music = true;
  bool invertMouse = false;
  static Ref<PauseMenu> pauseMenu;

  void Awake() override { pauseMenu = this; }
};

}  // namespace bh
