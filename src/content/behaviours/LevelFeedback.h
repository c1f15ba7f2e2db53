// How a level tells the player what happened.
//
// HitReaction (on the player): the character's health, as large as the "HP"
//   upgrade counter. A tower's bullet (tag "Bullet") takes a share of it,
//   flashes the character, shakes the camera, and leaves it unharmed for a
//   moment; the hit that empties it shows the Try Again panel. A fall into
//   the lava (the dead zone, which Collide answers) plays its own sound.
//   Either way the panel says what it was.
// TimeWarning (beside the loss timer): ticks every second of the last ten
//   and turns the clock red, and when the time runs out leaves the reason
//   for the game-over screen.
#pragma once

#include <string>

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
// The most time a win of a level left, per level ("BestTimeLeft1"...).
inline constexpr const char* kBestTimeLeftPrefix = "BestTimeLeft";
inline std::string BestTimeLeftKey(int level) { return kBestTimeLeftPrefix + std::to_string(level); }
// The last loss: which level, and the time it left (the timer's own value).
inline constexpr const char* kLossLevelKey = "LastLossLevel";
inline constexpr const char* kLossTimeLeftKey = "LastLossTimeLeft";

// The tag of the towers' bullets.
inline constexpr const char* kBulletTag = "Bullet";

class HitReaction : public Behaviour {
 public:
  const char* KindName() const override { return "HitReaction"; }
  Ref<Text> reason;
  Ref<CharacterRig> rig;
  // The Try Again panel and its message, shown by the last bullet.
  Ref<GameObject> panel;
  Ref<Text> message;
  float maxHealth = 100;
  float health = 100;
  // 100 health takes three hits, and each 34 more one hit more.
  float bulletDamage = 34;
  float invulnerableSeconds = 1.0f;
  float invulnerableLeft = 0;
  bool hit = false;  // the attempt is over: a fall or the last bullet
  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
};

// On the exit door beside DoorWin: notes the win for the win screen, and
// the level's best time left.
class WinNote : public Behaviour {
 public:
  const char* KindName() const override { return "WinNote"; }
  int level = 0;
  Ref<GameOverTimer> timer;
  float startValue = 60;
  void OnTriggerEnter(Collider& other) override;
};

// The level HUD's two bars: the character's health and its stamina, each as
// a share of its upgrade's size, with the numbers beside them.
class VitalsBars : public Behaviour {
 public:
  const char* KindName() const override { return "VitalsBars"; }
  Ref<RectTransform> healthFill, staminaFill;
  Ref<Text> healthText, staminaText;
  float fullWidth = 260;
  void Update() override;
};

class TimeWarning : public Behaviour {
 public:
  const char* KindName() const override { return "TimeWarning"; }
  Ref<GameOverTimer> timer;
  Ref<Text> label;
  int level = 0;
  // Leaves the level and the time left for the game-over screen.
  void NoteLoss(const std::string& reason) const;
  int lastTick = -1;  // the whole second last ticked
  void Start() override;
  void Update() override;
};

}  // namespace bh::content
