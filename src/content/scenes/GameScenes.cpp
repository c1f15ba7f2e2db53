#include "content/scenes/Scenes.h"

namespace bh::content {

std::vector<SceneEntry> GameScenes() {
  return {
      {"Title", BuildTitleScene},
      {"Loading", BuildLoadingScene},
      {"MyHome", BuildHubScene},
      {"World", BuildSandboxScene},
      {"Story1", BuildStory1Scene},
      {"Story2", BuildStory2Scene},
      {"SelectLevel", BuildLevelMapScene},
      {"Shop", BuildShopScene},
      {"LV1", BuildLevel1Scene},
      {"LV2", BuildLevel2Scene},
      {"LV3", BuildLevel3Scene},
      {"LV4", BuildLevel4Scene},
      {"Win", BuildWinScene},
      {"GameOver", BuildGameOverScene},
  };
}

}  // namespace bh::content
