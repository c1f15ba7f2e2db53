// Which world the "World" scene opens and how large a world it makes: set by
// the world list (a behaviour) before it loads the scene, read by the scene.
#pragma once

#include <optional>
#include <string>

namespace bh::content {

// Knobs of the "World" scene that tools and tests turn; the game keeps the
// defaults (a 256 x 64 x 256 world).
struct SandboxSceneOptions {
  int worldWidth = 16;  // chunks along x and z
  int worldHeight = 4;  // chunks along y
  float viewDistance = 6.0f;
  // The world chosen in the world list (its id, "" for the first world);
  // nothing when the scene is opened directly, which plays the first world.
  std::optional<std::string> worldId;
  // For a world never generated: the seed it was made with (-1: draw one).
  int chosenSeed = -1;
};
SandboxSceneOptions& SandboxOptions();

}  // namespace bh::content
