// The home's continue screen: "press anywhere" also takes Return, which is a
// pad's A, so the campaign goes on without a pointer. The Return that opened
// the screen (the Continue button pressed by keyboard or pad) does not count:
// the screen waits for the next press, as it does for a click.
#pragma once

#include "flow/SceneLoader.h"

namespace bh::content {

class ContinueLoader : public SceneLoader {
 public:
  void OnEnable() override { shownAt_ = Time::frameCount(); }

 protected:
  bool Triggered() const override {
    return SceneLoader::Triggered() || (Time::frameCount() > shownAt_ && GameInput().GetKeyDown(KeyCode::Return));
  }

 private:
  long shownAt_ = -1;
};

}  // namespace bh::content
