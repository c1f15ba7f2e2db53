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

struct Listed {
  const char* name;
  void (*build)(Engine&);
  SceneNeeds needs;
};

constexpr Listed kScenes[] = {
    {"Title", BuildTitleScene, SceneNeeds::Menu},
    {"Loading", BuildLoadingScene, SceneNeeds::Menu},
    {"MyHome", BuildHubScene, SceneNeeds::Menu},
    {"World", BuildSandboxScene, SceneNeeds::Sandbox},
    {"Story1", BuildStory1Scene, SceneNeeds::Menu},
    {"Story2", BuildStory2Scene, SceneNeeds::Menu},
    {"SelectLevel", BuildLevelMapScene, SceneNeeds::Menu},
    {"Shop", BuildShopScene, SceneNeeds::Menu},
    {"LV1", BuildLevel1Scene, SceneNeeds::Level},
    {"LV2", BuildLevel2Scene, SceneNeeds::Level},
    {"LV3", BuildLevel3Scene, SceneNeeds::Level},
    {"LV4", BuildLevel4Scene, SceneNeeds::Level},
    {"Win", BuildWinScene, SceneNeeds::Menu},
    {"GameOver", BuildGameOverScene, SceneNeeds::Menu},
    // The sandbox's world list, last so the campaign's positions stay as they were.
    {"Worlds", BuildWorldListScene, SceneNeeds::Nothing},
};

}  // namespace

std::vector<SceneEntry> GameScenes() {
  std::vector<SceneEntry> list;
  for (const Listed& s : kScenes) list.push_back(Announced(s.name, s.build));
  return list;
}

SceneNeeds NeedsOf(const std::string& scene) {
  for (const Listed& s : kScenes)
    if (scene == s.name) return s.needs;
  return SceneNeeds::Nothing;
}

}  // namespace bh::content
