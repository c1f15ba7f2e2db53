// Makes a level's box character move like one: the parts of its model hang
// on joints (hips, shoulders, neck) and swing with its speed — idle
// breathing, walk and run cycles — it takes a jump pose going up and a
// falling pose coming down, squashes for a moment when it lands, turns
// smoothly to face where it walks, banks into turns, springs long leaving the
// ground, and flashes when it is hit.
#pragma once

#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class LevelMotor;

class CharacterRig : public Behaviour {
 public:
  const char* KindName() const override { return "CharacterRig"; }
  Ref<LevelMotor> motor;
  std::vector<Ref<Transform>> parts;  // in BodyPart order
  std::vector<Vector3> joints;
  std::shared_ptr<Material> material;  // this character's own, for the flash
  float yaw = 180;                     // degrees; 180 faces +z
  float stride = 0;                    // walk cycle phase, radians
  float flashLeft = 0;

  void LateUpdate() override;
  void Flash(float seconds = 0.6f) { flashLeft = seconds; }
  // Degrees a leg swings at this horizontal speed and cycle phase.
  static float LegSwing(float speed, float phase);
};

// The model child of `owner`: a rig of character k's parts.
GameObject& BuildCharacterRig(Engine& e, GameObject& owner, int k);

}  // namespace bh::content
