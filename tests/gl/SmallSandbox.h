// The small sandbox the frame tests draw: 4 x 4 chunks, a view distance of 3,
// its data in a folder of the test's own. The caller puts
// content::SandboxOptions back in its TearDown.
#pragma once

#include <filesystem>

#include "content/scenes/SandboxScene.h"
#include "platform/engine/Engine.h"
#include "support/TestSupport.h"
#include "world/World.h"

namespace bh::test {

// The started world, or null when it never finished starting.
inline World* StartSmallSandbox(Engine& engine, const std::filesystem::path& dataDir) {
  content::SandboxOptions().worldWidth = 4;
  content::SandboxOptions().worldHeight = 4;
  content::SandboxOptions().viewDistance = 3.0f;
  engine.SetDataPath(dataDir);
  engine.SetBuildList({{"Title", [](Engine&) {}}, {"World", content::BuildSandboxScene}});
  engine.LoadSceneNow("World");
  World* world = World::currentWorld.get();
  if (!world || !RunUntil(
                    engine, [&] { return world->worldInitialized; }, 15.0))
    return nullptr;
  return world;
}

}  // namespace bh::test
