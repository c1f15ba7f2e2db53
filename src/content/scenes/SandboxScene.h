// The "World" scene: the sandbox.
#pragma once

#include "content/behaviours/SandboxLaunch.h"
#include "platform/engine/Engine.h"

namespace bh::content {

void BuildSandboxScene(Engine& e);

}  // namespace bh::content
