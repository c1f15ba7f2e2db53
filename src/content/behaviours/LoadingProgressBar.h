// The loading screen's bar: follows the world's status line through the
// generation chain, so the player sees how far the start has come.
#pragma once

#include <string>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class LoadingProgressBar : public Behaviour {
 public:
  const char* KindName() const override { return "LoadingProgressBar"; }
  Ref<Text> status;     // the world's status line
  Ref<Transform> fill;  // a rect whose right anchor is the progress
  float progress = 0.0f;

  void Update() override;
  // Share of the start that is done once the line shows `text`.
  static float ProgressFor(const std::string& text);

 private:
  std::string shown_;
};

}  // namespace bh::content
