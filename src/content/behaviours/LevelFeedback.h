// How a level tells the player what happened.
//
// HitReaction (on the player): a bullet or a fall into the lava plays the
//   hurt or fall sound, flashes the character, shakes the camera and says
//   on the Try Again panel what it was.
// TimeWarning (beside the loss timer): ticks every second of the last ten
//   and turns the clock red, and when the time runs out leaves the reason
//   for the game-over screen.
#pragma once

#include "content/behaviours/CharacterRig.h"
#include "flow/GameOverTimer.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace bh::content {

// Why the last level was lost, for the game-over screen; written by the
// level (its own key beside the progress keys, cleared when a level opens).
inline constexpr const char* kLossReasonKey = "LastLoss";
// The last win, for the win screen: level number, stars, seconds left.
inline constexpr const char* kWinLevelKey = "LastWinLevel";
inline constexpr const char* kWinStarsKey = "LastWinStars";
inline constexpr const char* kWinTimeLeftKey = "LastWinTimeLeft";

class HitReaction : public Behaviour {
 public:
  const char* KindName() const override { return "HitReaction"; }
  Ref<Text> reason;
  Ref<CharacterRig> rig;
  bool hit = false;
  void OnTriggerEnter(Collider& other) override;
};

// On the exit door beside DoorWin: notes the win for the win screen.
class WinNote : public Behaviour {
 public:
  const char* KindName() const override { return "WinNote"; }
  int level = 0;
  Ref<GameOverTimer> timer;
  float startValue = 60;
  void OnTriggerEnter(Collider& other) override;
};

class TimeWarning : public Behaviour {
 public:
  const char* KindName() const override { return "TimeWarning"; }
  Ref<GameOverTimer> timer;
  Ref<Text> label;
  int lastTick = -1;  // the whole second last ticked
  void Start() override;
  void Update() override;
};

}  // namespace bh::content
