#include "platform/backends/sdl/GameLoop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/services/Notices.h"

namespace bh::sdl {

GameLoop::GameLoop(Engine& engine, SdlWindow* window) : engine_(engine), window_(window), sdlInput_(window) {
  // A machine with a touch screen sends real fingers; elsewhere the mouse stands in.
  if (window_ && window_->hasVideo()) mapper_.emulateTouchWithMouse = SDL_GetNumTouchDevices() == 0;
  if (window_ && window_->hasVideo()) gamepads_ = std::make_unique<GamepadInput>(engine_.log);
  UpdateScreen();
}

void GameLoop::UpdateScreen() {
  if (!window_) return;
  int w = 0, h = 0;
  window_->DrawableSize(w, h);
  if (w > 0 && h > 0) {
    engine_.screen.width = w;
    engine_.screen.height = h;
  }
}

void GameLoop::PollEvents() {
  if (!window_ || !window_->hasVideo()) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      quit_ = true;
      windowClosed_ = true;
      continue;
    }
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat)
      window_->ToggleFullscreen();
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
      UpdateScreen();
    // A window left behind may be killed or lose power before it is back:
    // what the player made is written now (once per leaving, not per event).
    const bool leaving = (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                                        e.window.event == SDL_WINDOWEVENT_MINIMIZED)) ||
                         e.type == SDL_APP_WILLENTERBACKGROUND;
    if (leaving && !inBackground_) {
      inBackground_ = true;
      engine_.SendToBackground();
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) inBackground_ = false;
    if (gamepads_ && gamepads_->HandleEvent(e, mapper_.pad)) continue;
    sdlInput_.HandleEvent(e, mapper_);
  }
}

bool GameLoop::Frame(float dt, LoopOptions& o) {
  dt = std::clamp(dt, 0.0f, kMaxFrameSeconds);
  PollEvents();
  UpdateScreen();
  if (o.script) o.script->Apply(engine_.time() + dt, mapper_);
  mapper_.Flush(engine_.input);
  engine_.Step(dt);  // the renderer draws as a frame listener
  for (Screenshot& s : o.screenshots) {
    if (s.taken || engine_.time() + 1e-9 < s.time) continue;
    s.taken = true;
    if (!o.takeScreenshot || !o.takeScreenshot(s.path)) {
      engine_.log.Error("screenshot failed: " + s.path);
      failed_ = true;
    } else {
      engine_.log.Info("screenshot written: " + s.path);
    }
  }
  if (window_) window_->Swap();
  sdlInput_.ApplyCursor(engine_.input);
  if (o.quitAfter >= 0 && engine_.time() + 1e-9 >= o.quitAfter) quit_ = true;
  if (engine_.quitRequested() || engine_.platform().QuitRequested()) quit_ = true;
  return !quit_;
}

int GameLoop::Run(LoopOptions& o) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  bool pace = !o.fixedStep && !(window_ && window_->vsync());
  float dt = 1.0f / 60.0f;
  for (;;) {
    const auto started = Clock::now();
    const bool more = Frame(dt, o);
    auto now = Clock::now();
    if (o.frameDone) o.frameDone(std::chrono::duration<double, std::milli>(now - started).count());
    if (!more) break;
    if (o.fixedStep) {
      dt = 1.0f / 60.0f;
    } else {
      if (pace) {
        // No v-sync to wait on: hold the frame rate near 60 instead of spinning.
        auto target = last + std::chrono::microseconds(16667);
        if (now < target) std::this_thread::sleep_until(target);
        now = Clock::now();
      }
      dt = std::chrono::duration<float>(now - last).count();
    }
    last = now;
  }
  engine_.Quit();
  NoticeBoard& notices = Notices(engine_);
  if (notices.HoldsQuit() && o.canAsk) {
    // The quit waits in the window for the player's answer. Closing the
    // window again is the answer "quit anyway".
    windowClosed_ = false;
    o.quitAfter = -1;
    while (notices.HoldsQuit() && !windowClosed_) {
      quit_ = false;
      Frame(1.0f / 60.0f, o);
      if (!o.fixedStep) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  }
  if (const Notice* unanswered = notices.HoldingQuit()) {
    engine_.log.Error("quit with \"" + unanswered->title + "\" unanswered");
    failed_ = true;
  }
  engine_.prefs().Save();
  return failed_ ? 1 : 0;
}

}  // namespace bh::sdl
