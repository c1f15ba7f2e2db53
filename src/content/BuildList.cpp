#include "content/BuildList.h"

#ifdef BH_CONTENT_HAS_SCENES
#include "content/scenes/Scenes.h"
#endif

namespace bh::content {

std::vector<SceneEntry> GameBuildList() {
#ifdef BH_CONTENT_HAS_SCENES
  // The whole game: the title first, then the loading scene that opens the hub.
  return GameScenes();
#else
  return {};
#endif
}

}  // namespace bh::content
