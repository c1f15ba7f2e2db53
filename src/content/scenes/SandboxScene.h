// The "World" scene: the sandbox, the one wiring of it that the game, the
// tool, the tests and the benchmarks all build.
#pragma once

#include <functional>

#include "content/behaviours/SandboxLaunch.h"
#include "platform/engine/Engine.h"

namespace bh::content {

// The scene at the game's size; which world it plays is its argument.
void BuildSandboxScene(Engine& e);
// The same scene at another size.
std::function<void(Engine&)> SandboxSceneOfSize(SandboxSize size);

}  // namespace bh::content
