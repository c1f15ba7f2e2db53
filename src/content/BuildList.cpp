#include "content/BuildList.h"

#include "content/scenes/Scenes.h"

namespace bh::content {

std::vector<SceneEntry> GameBuildList() {
  // The whole game: the title first, then the loading scene that opens the hub.
  return GameScenes();
}

}  // namespace bh::content
