// The game's scenes in build order, and the scene factories of content/.
#pragma once

#include <vector>

#include "platform/Engine.h"

namespace bh::content {

std::vector<SceneEntry> GameBuildList();

// A small scene of its own for the renderer, the screenshots and the tests:
// a block patch, a camera, the sun and a canvas with a label and a button.
void BuildDemoScene(Engine& engine);

}  // namespace bh::content
