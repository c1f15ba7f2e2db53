#include "flow/SceneControl.h"

namespace bh {

void SceneControl::LoadScene() {
  ++story;
  Prefs().SetInt("Story", story);
  Prefs().Save();
  Engine::Current().LoadScene(scene);
}

}  // namespace bh
