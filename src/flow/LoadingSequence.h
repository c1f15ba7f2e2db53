// What the four loading-text behaviours share: once triggered, the label
// reads "Loading..." and pulses with the game clock, and one routine waits
// three seconds before starting the background load of the target.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {

// Alpha of the pulse at game time t: a triangle wave of period 2 s in 0..1.
float LoadingPulseAlpha(double t);

class LoadingSequence : public Behaviour {
 public:
  bool loadScene = false;
  int scene = 0;  // set by the scenes, read by nothing
  Ref<Text> loadingText;
  int levelx = 0;

  void Update() override;
  // The waiting routine; started once, by Update.
  Routine LoadNewScene();

 protected:
  virtual bool Triggered() const = 0;
  // The scene to open after the wait; none for a label that only shows.
  virtual std::optional<std::string> Target() const = 0;
};

}  // namespace bh
