#include "content/BuildList.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>

#include "content/assets/CampaignAssets.h"
#include "content/assets/CampaignSounds.h"
#include "content/assets/GameAssets.h"
#include "content/scenes/LevelLook.h"
#include "content/scenes/SandboxScene.h"
#include "content/scenes/Scenes.h"
#include "platform/services/Notices.h"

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

namespace {

// The number of a level scene's name ("LV" and a whole number, a sign
// allowed), if it is one.
std::optional<long long> LevelNumber(const std::string& name) {
  if (name.size() < 3 || name.compare(0, 2, "LV") != 0) return std::nullopt;
  long long n = 0;
  const char* end = name.data() + name.size();
  auto [at, ec] = std::from_chars(name.data() + 2, end, n);
  if (ec != std::errc() || at != end) return std::nullopt;
  return n;
}

}  // namespace

std::string SceneInsteadOf(Engine& engine, const std::string& missing) {
  Notice n;
  std::string instead;
  if (std::optional<long long> wanted = LevelNumber(missing)) {
    long long best = 0;
    for (const SceneEntry& s : engine.buildList()) {
      std::optional<long long> k = LevelNumber(s.name);
      if (!k) continue;
      if (instead.empty() || std::llabs(*k - *wanted) < std::llabs(best - *wanted)) {
        best = *k;
        instead = s.name;
      }
    }
    if (!instead.empty()) {
      n.title = "That level is not in the game";
      n.text = "There is no level " + std::to_string(*wanted) + ". Level " + std::to_string(best) +
               " opens instead, the nearest one.";
    }
  }
  if (instead.empty()) {
    instead = "MyHome";
    n.title = "That place is not in the game";
    n.text = "\"" + missing + "\" could not be opened. Back to the home.";
  }
  engine.log.Info("Opening '" + instead + "' in place of the missing scene '" + missing + "'");
  Notices(engine).Post(std::move(n));
  return instead;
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
