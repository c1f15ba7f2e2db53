// The game's scenes in build order: 0 "Title", 1 "Loading", then the hub, the
// sandbox, the story scenes, the level map, the shop, the levels and the
// result screens.
#pragma once

#include <vector>

#include "platform/engine.h"

namespace bh::content {

std::vector<SceneEntry> GameScenes();

// Scene factories, one per scene (or family of scenes).
void BuildSandboxScene(Engine& e);

}  // namespace bh::content
