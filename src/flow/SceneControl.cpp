/*
 * Saves the raised story count before loading, so the next scene can read it.
 */
#include "flow/SceneControl.h"

#include "progress/Counters.h"

namespace bh {

void SceneControl::LoadScene() {
  story = SaturatingAdd(story, 1);
  Prefs().SetInt("Story", story);
  Prefs().Save();
  Engine::Current().LoadScene(scene);
}

}  // namespace bh
