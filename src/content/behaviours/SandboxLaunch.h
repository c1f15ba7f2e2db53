// How the "World" scene is opened. Which of the player's worlds it plays is
// the scene's argument (Engine::LoadScene(name, SandboxLaunch)): the world
// list passes the world the player picked, and a reload for a new world
// passes it on. Opened without one, the scene plays the first world. How
// large a world the scene makes belongs to the scene itself (SandboxSize):
// the game's build list has the game's size, tools and tests build the same
// scene at theirs.
#pragma once

#include <any>
#include <optional>
#include <string>

#include "platform/engine/Engine.h"

namespace bh::content {

struct SandboxLaunch {
  // The world chosen in the world list (its id, "" for the first world);
  // nothing when the scene is opened directly, which plays the first world.
  std::optional<std::string> worldId;
  // For a world never generated: the seed it is made with (-1: draw one).
  int chosenSeed = -1;
};

// The game plays a 256 x 64 x 256 world.
struct SandboxSize {
  int worldWidth = 16;  // chunks along x and z
  int worldHeight = 4;  // chunks along y
  float viewDistance = 6.0f;
};

// The launch the active scene was opened with, or the defaults.
inline SandboxLaunch LaunchOf(const Engine& e) {
  if (const auto* launch = std::any_cast<SandboxLaunch>(&e.sceneArgument())) return *launch;
  return {};
}

}  // namespace bh::content
