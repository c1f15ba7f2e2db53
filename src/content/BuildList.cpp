#include "content/BuildList.h"

#ifdef BH_CONTENT_HAS_SCENES
#include "content/scenes/Scenes.h"
#endif

namespace bh::content {

std::vector<SceneEntry> GameBuildList() {
#ifdef BH_CONTENT_HAS_SCENES
  // The whole game: the title first, then the loading scene that opens the
  // hub; the demo scene stays last for the renderer's own checks.
  std::vector<SceneEntry> list = GameScenes();
  list.push_back({"Demo", BuildDemoScene});
  return list;
#endif
  // The game's scenes ("Title", "Loading", ...) go in front as they are
  // written; the first entry is the scene the game opens.
  return {
      {"Demo", BuildDemoScene},
  };
}

}  // namespace bh::content
