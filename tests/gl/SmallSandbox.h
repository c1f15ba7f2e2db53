// The small sandbox the frame tests draw: 4 x 4 chunks, a view distance of 3,
// its data in a folder of the test's own.
#pragma once

#include <filesystem>

#include "content/scenes/SandboxScene.h"
#include "platform/engine/Engine.h"
#include "support/TestSupport.h"
#include "world/World.h"

namespace bh::test {

// The started world, or null when it never finished starting.
inline World* StartSmallSandbox(Engine& engine, const std::filesystem::path& dataDir) {
  engine.SetDataPath(dataDir);
  engine.SetBuildList({{"Title", [](Engine&) {}}, {"World", content::SandboxSceneOfSize({4, 4, 3.0f})}});
  engine.LoadSceneNow("World");
  World* world = World::currentWorld.get();
  if (!world || !RunUntil(
                    engine, [&] { return world->worldInitialized; }, 15.0))
    return nullptr;
  return world;
}

}  // namespace bh::test
