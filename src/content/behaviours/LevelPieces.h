// Small pieces of a level's course.
//
// MovingPlatform: a ferry that slides between two points and waits a moment
//   at each end; a character standing on it is carried (LevelMotor asks
//   CarryAt for the platform under its feet).
// Lifetime: removes its object after a time of level time, so a pause keeps
//   bullets and drops where they are (a scheduled call would run on).
// Pickup: a coin or gem from a crate: it settles on the floor below, turns,
//   and on the player's touch adds its gold to "MONEY" (saved, as every
//   currency write is) with a sound.
// DoorLock: the exit door stays shut (a solid gate, its trigger off) until
//   every crate of the level is smashed; a label counts them. Then the lock
//   clanks open and the bars sink into the floor.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace bh::content {

// What a floor sounds like underfoot: the step clip the motor plays on it.
class FloorSound : public Component {
 public:
  const char* KindName() const override { return "FloorSound"; }
  std::string clip = "stepGrass";
};

class MovingPlatform : public Behaviour {
 public:
  const char* KindName() const override { return "MovingPlatform"; }
  Vector3 from, to;
  float travelSeconds = 3.0f;
  float waitSeconds = 1.0f;
  float phase = 0;         // seconds into the cycle at the start
  Vector3 lastStep;        // how far it moved in the last fixed step
  Ref<AudioSource> motor;  // its hum, loud while it travels

  void Start() override;
  void FixedUpdate() override;
  // Where the platform is `t` seconds into its cycle.
  Vector3 PositionAt(float t) const;
  float CycleSeconds() const { return 2 * (travelSeconds + waitSeconds); }
  // The platform whose top the point stands on (within a small margin).
  static MovingPlatform* Under(Vector3 feet);
  float clock() const { return clock_; }

 private:
  float clock_ = 0;
};

// A tower's shot: it swells and glows at the muzzle for a moment, heard
// charging (the tower winding up, so a player can read it coming), then
// flies with its hiss.
class BulletFlight : public Behaviour {
 public:
  const char* KindName() const override { return "BulletFlight"; }
  Vector3 velocity;
  float chargeSeconds = 0.5f;
  Ref<Transform> look;  // scaled up while it charges
  bool flying = false;
  void Start() override;
  void Update() override;

 private:
  float clock_ = 0;
  Vector3 lookScale_;
};

// A floor tile that gives way: stood on, it shakes for a moment, then drops
// away (its collider off, its look gone) and comes back a while later.
class CrumbleTile : public Behaviour {
 public:
  const char* KindName() const override { return "CrumbleTile"; }
  float shakeSeconds = 0.6f;
  float goneSeconds = 3.5f;
  enum class State { Whole, Shaking, Gone } state = State::Whole;
  void Start() override;
  void Update() override;

 private:
  float clock_ = 0;
  Vector3 home_;
};

// A pressure plate off the way: the player's step on it sinks it and opens
// its gate (the gate's bars sink into the floor, and it stops blocking).
class SwitchPlate : public Behaviour {
 public:
  const char* KindName() const override { return "SwitchPlate"; }
  Ref<GameObject> gate;
  bool pressed = false;
  void OnTriggerEnter(Collider& other) override;
  void Update() override;

 private:
  float sink_ = 0;
  Vector3 gateHome_;
};

// Wind across a stretch of the way, in gusts; the motor adds it to the
// character's walk, and streaks show which way it blows.
class WindZone : public Behaviour {
 public:
  const char* KindName() const override { return "WindZone"; }
  Vector3 size{10, 6, 10};
  Vector3 force{2, 0, 0};
  std::vector<Ref<Transform>> streaks;
  void Update() override;
  // The gust's share of the force now, 0.35 .. 1.
  float Gust() const;
  // The wind at a point, from every zone that holds it.
  static Vector3 At(Vector3 p);

 private:
  float clock_ = 0;
};

class Lifetime : public Behaviour {
 public:
  const char* KindName() const override { return "Lifetime"; }
  float seconds = 5.0f;
  void Update() override;
};

class Pickup : public Behaviour {
 public:
  const char* KindName() const override { return "Pickup"; }
  int gold = 5;
  bool taken = false;
  Template sparks;  // thrown where it is taken
  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  float baseY_ = 0;
  float clock_ = 0;
};

// Checkpoints: a flag beside the way past each hard section. Touching one
// makes it the place the Try Again panel's Retry starts from, with full
// health and stamina, the smashed crates still smashed; the level's timers
// go on counting as they were (nothing here touches them). Before the first
// flag Retry builds the level again.
class Checkpoints : public Behaviour {
 public:
  const char* KindName() const override { return "Checkpoints"; }
  Ref<GameObject> tryAgainPanel;
  bool reached = false;
  Vector3 restart;
  int reachedCount = 0;
  void Reach(Vector3 where);
  // Puts the character back at the last flag; false when none is reached.
  bool Respawn();
};

class CheckpointFlag : public Behaviour {
 public:
  const char* KindName() const override { return "CheckpointFlag"; }
  Ref<Checkpoints> checkpoints;
  Ref<GameObject> banner;  // turns from grey to lit when reached
  bool reached = false;
  void OnTriggerEnter(Collider& other) override;
};

class DoorLock : public Behaviour {
 public:
  const char* KindName() const override { return "DoorLock"; }
  std::vector<Ref<GameObject>> crates;
  Ref<GameObject> gate;     // solid bars in the doorway
  Ref<GameObject> doorway;  // the DoorWin trigger, off while locked
  Ref<Text> label;
  bool open = false;
  float openedAt = -1;   // level time the bars began to sink
  Ref<GameObject> bars;  // the gate's look, sinking once it is open

  void Start() override;
  void Update() override;
  int CratesLeft() const;

 private:
  float clock_ = 0;
  Vector3 gateHome_;
};

}  // namespace bh::content
