#include "content/scenes/Scenes.h"

namespace bh::content {

namespace {

// Each scene says its name in the log as it is built: the one record of the
// way a player went, for bug reports and the scripted runs.
SceneEntry Announced(const char* name, void (*build)(Engine&)) {
  return {name, [name, build](Engine& e) {
            e.log.Info(std::string("Scene: ") + name);
            build(e);
          }};
}

}  // namespace

std::vector<SceneEntry> GameScenes() {
  return {
      Announced("Title", BuildTitleScene),
      Announced("Loading", BuildLoadingScene),
      Announced("MyHome", BuildHubScene),
      Announced("World", BuildSandboxScene),
      Announced("Story1", BuildStory1Scene),
      Announced("Story2", BuildStory2Scene),
      Announced("SelectLevel", BuildLevelMapScene),
      Announced("Shop", BuildShopScene),
      Announced("LV1", BuildLevel1Scene),
      Announced("LV2", BuildLevel2Scene),
      Announced("LV3", BuildLevel3Scene),
      Announced("LV4", BuildLevel4Scene),
      Announced("Win", BuildWinScene),
      Announced("GameOver", BuildGameOverScene),
      // The sandbox's world list, last so the campaign's positions stay as they were.
      Announced("Worlds", BuildWorldListScene),
  };
}

}  // namespace bh::content
