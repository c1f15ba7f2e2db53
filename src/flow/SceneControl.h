// A story scene's "next" control: counts the story step and opens the next scene.
#pragma once

#include <string>

#include "platform/engine/Engine.h"

namespace bh {

class SceneControl : public Behaviour {
 public:
  const char* KindName() const override { return "SceneControl"; }
  std::string scene;
  int story = 0;

  void Awake() override { story = Prefs().GetInt("Story", 0); }
  void LoadScene();
};

}  // namespace bh
