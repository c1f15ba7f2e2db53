// The selected hotbar block held in the lower right of the view, as a small
// cube (or a plant's crossed leaves) textured from the block atlas. It swings
// down and back when the player digs or places.
#pragma once

#include <memory>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {

class PlayerIO;
class World;

class HeldBlock : public Behaviour {
 public:
  const char* KindName() const override { return "HeldBlock"; }
  Ref<PlayerIO> io;
  Ref<MeshFilter> filter;
  Ref<MeshRenderer> renderer;
  // Where the block rests, relative to the camera.
  Vector3 restPosition{0.5f, -0.4f, 0.85f};
  Vector3 restEuler{8.0f, -32.0f, 0.0f};
  float swingSeconds = 0.25f;

  void Update() override;
  void Swing() { swing_ = 0.0f; }
  bool swinging() const { return swing_ < 1.0f; }
  int shownBlock() const { return shown_; }

  // A unit cube around the origin with the block's atlas tiles, or two crossed
  // quads for a plant; empty for air.
  static void BuildBlockMesh(Mesh& mesh, uint8_t id);

 private:
  int shown_ = -1;
  float swing_ = 1.0f;  // 0 .. 1 through a swing; 1 at rest
};

}  // namespace bh
