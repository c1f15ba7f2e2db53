// Clicks on interface buttons: a press and a release over the same topmost
// button calls its bound operation, by mouse (left button) and by touch. On
// desktops without a touch screen the mouse already drags as the first
// finger, so only one of the two paths is listened to there.
#pragma once

#include <map>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::gl {

class UiEventSystem : public FrameListener {
 public:
  bool useMouse = true;
  bool useTouches = false;
  void OnFrameEnd(Engine& engine) override;
  int clicks() const { return clicks_; }

 private:
  Ref<Button> mousePressed_;
  std::map<int, Ref<Button>> touchPressed_;
  int clicks_ = 0;
};

}  // namespace bh::gl
