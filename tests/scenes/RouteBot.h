// A player that plays a level's intended route (content::LevelCourse) with
// the real motor and physics: Go runs to a point, Jump jumps and steers to
// its point until it lands, Ferry waits for its platform at the near end,
// rides it and jumps off at the far end, Dodge stands until the tower's lane
// is clear; in the wind it leans against it. It only sets the inputs a
// player has (the two move axes, Jump, Shift), one frame at a time, and can
// write them down as a game script.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "content/behaviours/LevelFeedback.h"
#include "content/behaviours/LevelMotor.h"
#include "content/behaviours/LevelPieces.h"
#include "content/scenes/LevelCourse.h"
#include "platform/engine/Engine.h"
#include "support/TestSupport.h"

namespace bh::test {

class RouteBot {
 public:
  RouteBot(Engine& e, int level) : e_(e), course_(content::LevelCourse(level)) {}

  enum class State { Playing, Won, Lost };
  State state = State::Playing;
  std::string trouble;
  // Every change of input as "TIME kind name value" lines, times shifted
  // so each lands on the frame it was made for.
  std::string script;

  // One frame: decide, set the inputs, step.
  void Frame() {
    if (state != State::Playing) return;
    GameObject* player = e_.FindWithTag("Player");
    if (!player) {
      // Not spawned yet, or cleared by the door (the result scene follows).
      Set(0, 0, false, false);
      e_.Step(kDt);
      if (e_.activeSceneName() == "Win") state = State::Won;
      return;
    }
    auto* motor = player->GetComponent<content::LevelMotor>();
    if (motor->Resting()) {
      trouble = "fell or was hit at step " + std::to_string(at_) + ", x " +
                std::to_string(player->transform().position().x) + ", z " +
                std::to_string(player->transform().position().z);
      state = State::Lost;
      return;
    }
    if (at_ >= course_.route.size()) {
      trouble = "route ended before the door";
      state = State::Lost;
      return;
    }
    const content::RouteStep& s = course_.route[at_];
    const Vector3 p = player->transform().position();
    Vector2 move;
    bool jump = false;
    using Kind = content::RouteStep::Kind;
    switch (s.kind) {
      case Kind::Go:
        move = Towards(p, s.target);
        if (Flat(s.target - p) < 0.35f) Next();
        break;
      case Kind::Jump:
        move = Towards(p, s.target);
        if (phase_ == 0 && motor->grounded) {
          jump = true;
          phase_ = 1;
        } else if (phase_ == 1 && !motor->grounded) {
          phase_ = 2;
        } else if (phase_ == 2 && motor->grounded) {
          Next();
        }
        break;
      case Kind::Ferry: {
        auto* ferry = e_.Find("Ferry" + std::to_string(s.index))->GetComponent<content::MovingPlatform>();
        const Vector3 top = ferry->transform().position() + Vector3{0, 0.3f, 0};
        if (phase_ == 0) {
          // Jump when it will be resting at the near end as we come down.
          const float c = ferry->clock();
          if (Dist(ferry->PositionAt(c + 0.7f), ferry->from) < 0.2f && Dist(ferry->PositionAt(c), ferry->from) < 1.5f) {
            jump = true;
            phase_ = 1;
          }
        } else if (phase_ <= 2) {
          move = Towards(p, top);
          if (phase_ == 1 && !motor->grounded) phase_ = 2;
          if (phase_ == 2 && motor->grounded) phase_ = 3;
        } else if (phase_ == 3) {  // ride in the middle until it stops
          move = Towards(p, top);
          if (Dist(ferry->transform().position(), ferry->to) < 0.05f) {
            jump = true;
            phase_ = 4;
          }
        } else {
          move = Towards(p, s.target);
          if (phase_ == 4 && !motor->grounded) phase_ = 5;
          if (phase_ == 5 && motor->grounded) Next();
        }
        break;
      }
      case Kind::Dodge:
        if (!LaneBusy(s.index, s.target)) Next();
        break;
    }
    // Leaning into the wind, as a player watching its streaks does, also
    // while standing to wait.
    if (const Vector3 gust = content::WindZone::At(p); gust.sqrMagnitude() > 0) {
      const Vector3 wind = gust * (1.0f / (motor->winded ? motor->walkSpeed : motor->runSpeed));
      Vector2 lean{move.x - wind.x, move.y - wind.z};
      const float len = std::sqrt(lean.x * lean.x + lean.y * lean.y);
      if (len > 1) lean = {lean.x / len, lean.y / len};
      move = lean;
    }
    Set(move.x, move.y, jump, true);
    e_.Step(kDt);
  }

  // Plays until won, lost or `seconds` of game time.
  State Play(double seconds) {
    const double end = e_.time() + seconds;
    while (state == State::Playing && e_.time() < end) Frame();
    Set(0, 0, false, false);
    return state;
  }

 private:
  static constexpr float kDt = 1.0f / 60.0f;

  static float Flat(Vector3 d) { return std::sqrt(d.x * d.x + d.z * d.z); }
  static float Dist(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector2 Towards(Vector3 from, Vector3 to) {
    Vector3 d{to.x - from.x, 0, to.z - from.z};
    if (Flat(d) < 0.25f) return {};
    d = d.normalized();
    return {d.x, d.z};
  }
  void Next() {
    ++at_;
    phase_ = 0;
  }

  // A bullet of gun `gun` about to cross the route at `crossing`.
  bool LaneBusy(int gun, Vector3 crossing) const {
    const content::CourseGun& g = course_.guns[size_t(gun)];
    const Vector3 d = g.direction.normalized();
    for (GameObject* b : e_.FindGameObjectsWithTag(content::kBulletTag)) {
      Vector3 rel = b->transform().position() - g.position;
      if (Flat(rel - d * Vector3::Dot(rel, d)) > 1.0f) continue;
      float s = Vector3::Dot(b->transform().position() - crossing, d);
      if (s > -7.0f && s < 1.5f) return true;
    }
    return false;
  }

  void Set(float h, float v, bool jump, bool run) {
    e_.input.SetAxis("Horizontal", h);
    e_.input.SetAxis("Vertical", v);
    e_.input.SetButton("Jump", jump);
    e_.input.SetKey(KeyCode::LeftShift, run);
    const double t = e_.time() + kDt * 0.5;
    char line[128];
    if (h != h_) std::snprintf(line, sizeof line, "%.5f axis Horizontal %.5f\n", t, h), script += line;
    if (v != v_) std::snprintf(line, sizeof line, "%.5f axis Vertical %.5f\n", t, v), script += line;
    if (jump != jump_)
      std::snprintf(line, sizeof line, "%.5f button Jump %s\n", t, jump ? "down" : "up"), script += line;
    if (run != run_)
      std::snprintf(line, sizeof line, "%.5f key LeftShift %s\n", t, run ? "down" : "up"), script += line;
    h_ = h;
    v_ = v;
    jump_ = jump;
    run_ = run;
  }

  Engine& e_;
  const content::Course& course_;
  size_t at_ = 0;
  int phase_ = 0;
  float h_ = 0, v_ = 0;
  bool jump_ = false, run_ = false;
};

}  // namespace bh::test
