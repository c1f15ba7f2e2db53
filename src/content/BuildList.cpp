#include "content/BuildList.h"

#include <system_error>
#include <thread>

#include "content/assets/CampaignAssets.h"
#include "content/assets/CampaignSounds.h"
#include "content/assets/GameAssets.h"
#include "content/scenes/LevelLook.h"
#include "content/scenes/SandboxScene.h"
#include "content/scenes/Scenes.h"

namespace bh::content {

std::vector<SceneEntry> GameBuildList() {
  // The whole game: the title first, then the loading scene that opens the hub.
  return GameScenes();
}

std::vector<SceneEntry> GameBuildList(const SandboxSize& sandbox) {
  std::vector<SceneEntry> scenes = GameScenes();
  for (SceneEntry& s : scenes)
    if (s.name == "World") s.build = SandboxSceneOfSize(sandbox);
  return scenes;
}

void ScenePreparation::Wait() {
  for (std::future<void>& w : work_)
    if (w.valid()) w.wait();
  work_.clear();
}

ScenePreparation PrepareScene(const std::string& scene) {
  ScenePreparation p;
  if (std::thread::hardware_concurrency() <= 1) return p;
  auto start = [&p](void (*work)()) {
    try {
      p.work_.push_back(std::async(std::launch::async, work));
    } catch (const std::system_error&) {
      // No thread to be had: the scene makes this itself.
    }
  };
  const SceneNeeds needs = NeedsOf(scene);
  if (needs == SceneNeeds::Menu || needs == SceneNeeds::Level) {
    // The music loop is the longest single piece; the models and pictures
    // go beside it.
    if (needs == SceneNeeds::Level)
      start([] { assets::CampaignClip("levelMusic"); });
    else
      start([] { assets::CampaignClip("menuMusic"); });
    start([] {
      Campaign();
      LevelAtlas();
    });
  }
  if (needs == SceneNeeds::Level || needs == SceneNeeds::Sandbox) start([] { assets::Assets(); });
  return p;
}

}  // namespace bh::content
