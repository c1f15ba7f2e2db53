#include "content/BuildList.h"

#include "content/scenes/Scenes.h"

namespace bh::content {

std::vector<SceneEntry> GameBuildList() {
  // The whole game: the title first, then the loading scene that opens the
  // hub; the demo scene stays last for the renderer's own checks.
  std::vector<SceneEntry> list = GameScenes();
  list.push_back({"Demo", BuildDemoScene});
  return list;
}

}  // namespace bh::content
