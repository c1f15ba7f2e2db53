// The ground the player can stand on before it is drawn. Chunks stream in one
// every 0.05 s, and a running or falling player reaches cells whose chunk
// (and so whose collider) does not exist yet. This keeps one collider, on an
// object of its own beside the chunks, holding the solid cells of the block
// array around the player that no built chunk covers, read with the world's
// own GetBlock rules: cells beyond the world's sides and below its floor read
// as solid (the edges are walls, as high as anyone can climb), cells above
// its top as air (the sky stays open).
//
// It only stops bodies: ray casts pass through it (Collider::hitByRays), so
// the block target, FloorPlayer and falling blocks see the chunks alone, and
// it is not tagged "Chunk". Nothing draws it; the chunk that streams in a
// moment later draws the same blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Object.h"

namespace bh {

class World;
class MeshCollider;
class Mesh;

class WorldBoundary {
 public:
  // Cells around the player's cell on every axis. A frame moves a runner
  // well under one cell and a long fall about one, so the player never
  // reaches the box's edge between two refreshes.
  static constexpr int kReach = 6;

  // Rebuilds the collider around `around` when the player changed cell, a
  // chunk near it was built or a block changed (blockRevision).
  void Refresh(World& world, Vector3 around, uint64_t blockRevision);
  // Solid cells the collider holds now (0 when built chunks cover the box).
  size_t solidCells() const { return solid_; }
  MeshCollider* collider() const;

 private:
  Ref<GameObject> object_;
  bool built_ = false;
  Vector3Int cell_;
  uint64_t coverage_ = 0;
  uint64_t revision_ = 0;
  size_t solid_ = 0;
  std::vector<uint8_t> faces_;
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace bh
