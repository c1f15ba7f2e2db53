/*
 * Builds a box character from separate parts and poses it every frame from its motor's state.
 * LateUpdate picks an air, walking or idle pose from velocity and grounded, then layers the
 * landing squash, take-off stretch, bank and hit flash on top. BuildCharacterRig creates the model
 * and fills parts, joints and material, but leaves motor unset; until that is assigned the model
 * only idles.
 */
#include "content/behaviours/CharacterRig.h"

#include <algorithm>
#include <cmath>

#include "content/assets/CampaignAssets.h"
#include "content/behaviours/LevelMotor.h"

namespace bh::content {

namespace {

// Turns the short way round: from 170 to -170, fmod(200, 360) - 180 gives +20 rather than -340.
float LerpAngle(float from, float to, float t) {
  float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
  return from + d * t;
}

}  // namespace

// The amplitude grows from 15 to 55 degrees at speed 7.5; at 3.75 it is 35. The last factor fades
// the swing out below speed 0.5, so the legs do not snap when the walk stops.
float CharacterRig::LegSwing(float speed, float phase) {
  const float amount = std::clamp(speed / 7.5f, 0.0f, 1.0f);
  return std::sin(phase) * (15.0f + 40.0f * amount) * std::min(1.0f, speed / 0.5f);
}

void CharacterRig::LateUpdate() {
  const float dt = Time::deltaTime();
  if (parts.size() < size_t(kBodyParts)) return;
  Vector3 v;
  bool grounded = true;
  // Without a motor, 10 seconds lies outside both the landing and the jump windows, so neither
  // effect shows.
  float sinceLanding = 10, landing = 0, sinceJump = 10, bank = 0;
  if (motor) {
    sinceJump = motor->clock - motor->jumpedAt;
    v = motor->velocity;
    grounded = motor->grounded;
    sinceLanding = motor->clock - motor->landedAt;
    landing = motor->landingSpeed;
    if (motor->Resting()) v = {};
    // Face the walk, turning quickly but not at once.
    const Vector3 f = motor->facing;
    const float target = std::atan2(-f.x, -f.z) * 57.29578f;
    const float before = yaw;
    yaw = LerpAngle(yaw, target, std::clamp(dt * 14.0f, 0.0f, 1.0f));
    // Leaning into a turn, as a runner banks.
    float turn = yaw - before;
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    // Turning at 200 degrees per second leans the model 6 degrees. The floor on dt avoids dividing
    // by zero in a frame where no time passes.
    bank = std::clamp(turn / std::max(dt, 1e-4f) * 0.03f, -14.0f, 14.0f);
  }
  const float speed = std::sqrt(v.x * v.x + v.z * v.z);
  const double now = Engine::Current().time();
  // The phase follows distance, not time, so the steps keep pace with the ground: one full cycle
  // takes about 3 units at any speed.
  stride += dt * speed * 2.1f;

  float legL = 0, legR = 0, armL = 0, armR = 0, armSpread = 0, bob = 0, lean = 0, head = 0;
  if (!grounded) {
    if (v.y > 0) {  // going up: arms thrown up, one knee forward
      legL = -35;
      legR = 15;
      armL = armR = 150;
      armSpread = 12;
    } else {  // coming down: arms out for balance, legs apart
      legL = -10;
      legR = 12;
      armL = armR = 40;
      armSpread = 55;
    }
  } else if (speed > 0.2f) {
    const float swing = LegSwing(speed, stride);
    legL = swing;
    legR = -swing;
    armL = -swing * 0.9f;
    armR = swing * 0.9f;
    bob = std::fabs(std::sin(stride)) * 0.06f * std::min(1.0f, speed / 5.0f);
    lean = 4.0f + 6.0f * std::clamp(speed / 7.5f, 0.0f, 1.0f);
  } else {  // idle: breathing, a slow look around
    bob = 0.015f * std::sin(float(now) * 2.4f);
    armL = 4 * std::sin(float(now) * 2.4f);
    armR = -armL;
    head = 8 * std::sin(float(now) * 0.7f);
  }

  // Landing squash: quick, deeper after a longer fall.
  float squash = 0;
  // A landing speed of 2.8 gives 0.2, halved to 0.1 after 0.1 s.
  if (sinceLanding >= 0 && sinceLanding < 0.2f)
    squash = std::clamp(landing / 14.0f, 0.08f, 0.3f) * (1 - sinceLanding / 0.2f);

  // Take-off stretch: the body springs long for a moment leaving the ground.
  float stretch = 0;
  if (sinceJump >= 0 && sinceJump < 0.18f) stretch = 0.14f * (1 - sinceJump / 0.18f);
  squash -= stretch;

  Transform& model = transform();
  model.SetLocalEulerAngles({0, yaw, grounded ? bank * std::min(1.0f, speed / 4.0f) : 0});
  // Widening offsets part of the height lost: a squash of 0.3 makes the model 0.7 high and 1.18
  // wide. A stretch is a negative squash and narrows it.
  model.localScale = {1 + squash * 0.6f, 1 - squash, 1 + squash * 0.6f};
  model.localPosition = {0, -1.0f + bob, 0};

  auto pose = [&](BodyPart p, Vector3 euler) {
    Transform* t = parts[size_t(p)].get();
    if (!t) return;
    // The added 1 cancels the model's -1 offset, so joints are measured from the owner's origin
    // while scaling pivots one unit below it.
    t->localPosition = joints[size_t(p)] + Vector3{0, 1.0f, 0};
    t->SetLocalEulerAngles(euler);
  };
  // The model faces -z, so a forward swing is a turn about -x.
  pose(BodyPart::Body, {-lean, 0, 0});
  pose(BodyPart::Head, {0, head, 0});
  pose(BodyPart::LeftLeg, {legL, 0, 0});
  pose(BodyPart::RightLeg, {legR, 0, 0});
  pose(BodyPart::LeftArm, {armL, 0, -armSpread});
  pose(BodyPart::RightArm, {armR, 0, armSpread});

  if (material) {
    if (flashLeft > 0) {
      flashLeft -= dt;
      const bool on = std::fmod(flashLeft, 0.16f) > 0.08f;
      material->color = on ? Color{1.0f, 0.3f, 0.3f, 1} : Color::white();
    } else {
      material->color = Color::white();
    }
  }
}

GameObject& BuildCharacterRig(Engine& e, GameObject& owner, int k) {
  const CharacterModel& m = Campaign().characters[size_t(k)];
  GameObject& model = e.CreateObject("Model");
  model.transform().SetParent(&owner.transform(), false);
  model.transform().localPosition = {0, -1.0f, 0};
  auto& rig = model.AddComponent<CharacterRig>();
  // A copy, because the flash writes the colour every frame and would otherwise tint everything
  // sharing the character's material.
  rig.material = std::make_shared<Material>(*m.material);
  rig.joints = m.joints;
  static const char* const names[kBodyParts] = {"Body", "Head", "LeftLeg", "RightLeg", "LeftArm", "RightArm"};
  for (int p = 0; p < kBodyParts && p < int(m.parts.size()); ++p) {
    GameObject& part = e.CreateObject(names[p]);
    part.transform().SetParent(&model.transform(), false);
    part.transform().localPosition = m.joints[size_t(p)] + Vector3{0, 1.0f, 0};
    part.AddComponent<MeshFilter>().mesh = m.parts[size_t(p)];
    part.AddComponent<MeshRenderer>().material = rig.material;
    rig.parts.emplace_back(&part.transform());
  }
  return model;
}

}  // namespace bh::content
