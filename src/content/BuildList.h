// The game's scenes in build order.
#pragma once

#include <future>
#include <string>
#include <vector>

#include "content/behaviours/SandboxLaunch.h"
#include "platform/engine/Engine.h"

namespace bh::content {

std::vector<SceneEntry> GameBuildList();
// The same scenes with a sandbox of another size (tests keep it small).
std::vector<SceneEntry> GameBuildList(const SandboxSize& sandbox);

// What opens in place of a scene the build does not have, so no loader waits
// on a load that never starts: "LV" and a number outside the levels opens the
// nearest level ("LV0", what a store no one has set up yet asks for, opens
// the first), any other name the hub. Logged and said in a notice. For
// Engine::SetMissingScene.
std::string SceneInsteadOf(Engine& engine, const std::string& missing);

// What a scene asks for first and takes longest to make (the campaign's
// models and pictures, the level tiles, a music loop, the sandbox's atlas and
// sounds), started on threads of their own so it is made while the window
// and the renderer open. Asking for any of it before it is done waits for
// it; nothing made differs from what the scene would make itself. Dropping
// the preparation waits for its work. Machines (and builds) with one
// processor prepare nothing: the scene makes it all, as without.
class ScenePreparation {
 public:
  ScenePreparation() = default;
  ScenePreparation(ScenePreparation&&) = default;
  ScenePreparation& operator=(ScenePreparation&&) = default;
  ~ScenePreparation() { Wait(); }
  void Wait();
  // How many pieces of work were started.
  size_t started() const { return work_.size(); }

 private:
  friend ScenePreparation PrepareScene(const std::string& scene);
  std::vector<std::future<void>> work_;
};

// Unknown names prepare nothing.
ScenePreparation PrepareScene(const std::string& scene);

}  // namespace bh::content
