// Knobs of the "World" scene that tools and tests turn; the game keeps the
// defaults (a 256 x 64 x 256 world).
#pragma once

#include "platform/Engine.h"

namespace bh::content {

struct SandboxSceneOptions {
  int worldWidth = 16;  // chunks along x and z
  int worldHeight = 4;  // chunks along y
  float viewDistance = 6.0f;
};
SandboxSceneOptions& SandboxOptions();

void BuildSandboxScene(Engine& e);

}  // namespace bh::content
