// Drives the engine from the desktop: polls SDL, feeds input (device events
// and the input script), steps the engine with the frame's duration (at most
// 0.1 s, or a fixed 1/60 s for headless runs), takes the screenshots that are
// due and presents the frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/sdl/GamepadInput.h"
#include "platform/backends/sdl/SdlInput.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputMapper.h"
#include "platform/input/InputScript.h"

namespace bh::sdl {

struct Screenshot {
  double time = 0;  // game seconds
  std::string path;
  bool taken = false;
};

struct LoopOptions {
  double quitAfter = -1;   // game seconds; negative runs until quit
  bool fixedStep = false;  // 1/60 s a frame whatever the clock says
  std::vector<Screenshot> screenshots;
  // Reads back the frame just drawn and writes it; false on failure.
  std::function<bool(const std::string& path)> takeScreenshot;
  InputScript* script = nullptr;
  // Called after every frame with its own time (input, the step with its
  // drawing, the swap; not the wait that holds the rate) in milliseconds.
  std::function<void(double frameMs)> frameDone;
  // A player is there to answer a notice that holds the quit (a failed
  // save); without one (headless) such a quit ends with status 1.
  bool canAsk = true;
};

class GameLoop {
 public:
  static constexpr float kMaxFrameSeconds = 0.1f;
  GameLoop(Engine& engine, SdlWindow* window);

  // Runs until the game quits; calls OnApplicationQuit and commits the store.
  // When quitting leaves a notice that must be answered first (the world
  // could not be saved), keeps running frames until it is answered.
  // Returns the process exit code (1 when a screenshot could not be written
  // or the game ended with such a notice unanswered).
  int Run(LoopOptions& options);
  // One frame of dt seconds (clamped); false once the game wants to end.
  bool Frame(float dt, LoopOptions& options);

  InputMapper& mapper() { return mapper_; }
  SdlInput& sdlInput() { return sdlInput_; }
  GamepadInput* gamepads() { return gamepads_.get(); }

 private:
  void PollEvents();
  void UpdateScreen();
  Engine& engine_;
  SdlWindow* window_;
  InputMapper mapper_;
  SdlInput sdlInput_;
  std::unique_ptr<GamepadInput> gamepads_;  // with a window's event loop only
  bool quit_ = false;
  bool windowClosed_ = false;
  bool failed_ = false;
  bool inBackground_ = false;  // told the engine, and not back in focus since
};

}  // namespace bh::sdl
