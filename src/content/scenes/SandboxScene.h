// The "World" scene: the sandbox, the one wiring of it that the game, the
// tool, the tests and the benchmarks all build.
#pragma once

#include <functional>

#include "content/behaviours/SandboxLaunch.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {
class AddReticule;
class CharacterController;
class HeldBlock;
class PauseMenu;
class PlayerController;
class PlayerIO;
class SoundManager;
class ViewBob;
class World;
}  // namespace bh

namespace bh::content {

class CaveLight;
class SandboxSky;
class TouchControls;
class ViewSettings;

// What the scene made, for a caller that sets or reads its parts: the unit
// tests and benchmarks build this same scene and reach into it.
struct SandboxParts {
  PauseMenu* menu = nullptr;
  SoundManager* sounds = nullptr;
  GameObject* player = nullptr;
  CharacterController* body = nullptr;
  PlayerController* motor = nullptr;
  PlayerIO* io = nullptr;
  ViewBob* bob = nullptr;
  HeldBlock* held = nullptr;
  Camera* camera = nullptr;
  AddReticule* reticule = nullptr;  // on the place marker
  CameraEffect* bloom = nullptr;
  CameraEffect* blur = nullptr;
  CameraEffect* occlusion = nullptr;
  Light* sun = nullptr;
  AudioSource* music = nullptr;  // the world's and the pause menu's
  Text* info = nullptr;          // the loading screen's status and its shadow
  Text* infoShadow = nullptr;
  GameObject* loadingScreen = nullptr;
  World* world = nullptr;
  SandboxSky* sky = nullptr;
  CaveLight* caves = nullptr;
  ViewSettings* view = nullptr;
  TouchControls* touch = nullptr;
};

// The scene at the game's size; which world it plays is its argument.
void BuildSandboxScene(Engine& e);
// The same scene at another size.
std::function<void(Engine&)> SandboxSceneOfSize(SandboxSize size);
// The one builder behind both. `beforeWake` runs once everything is made and
// before the world wakes (the end of the construction batch): the place to
// change where the player stands, the hotbar or the world's own values, or
// to switch off a part, since the world's start-up reads them.
SandboxParts BuildSandbox(Engine& e, const SandboxSize& size,
                          const std::function<void(SandboxParts&)>& beforeWake = {});

}  // namespace bh::content
