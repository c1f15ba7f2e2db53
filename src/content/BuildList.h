// The game's scenes in build order.
#pragma once

#include <vector>

#include "platform/Engine.h"

namespace bh::content {

std::vector<SceneEntry> GameBuildList();

}  // namespace bh::content
