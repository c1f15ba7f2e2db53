// What the physics keeps per engine (in Engine::physicsState): the collider
// registry with its uniform grid, the rigid bodies, and the trigger pairs
// that overlapped at the last fixed step. Internal to the physics files.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace bh {

// Something a moving body can run into: a box (a cell of a chunk collider
// carries the faces it really has) or another body's capsule.
struct Obstacle {
  Vector3 min, max;
  uint8_t faces;  // bit 2*axis for +axis, 2*axis+1 for -axis
  Collider* collider;
  bool capsule;
  Vector3 capCenter;
  float capHalf;
  float capRadius;
};

struct PhysicsState : FrameListener {
  // Chunk colliders are filed in grid cells of this edge; a world of two
  // thousand chunks then costs a query a handful of cells.
  static constexpr float kGridCell = 16.0f;
  static constexpr int kSweepPerStep = 512;

  struct Entry {
    Collider* collider = nullptr;
    std::weak_ptr<const int> life;
    bool used = false;
    bool inGrid = false;
    Bounds gridBounds;
    Vector3Int g0, g1;
  };
  struct BodyEntry {
    Rigidbody* body;
    std::weak_ptr<const int> life;
  };
  struct Pair {
    Collider* a;  // the trigger (or the first trigger of two)
    Collider* b;
    std::weak_ptr<const int> aLife, bLife;
    bool operator==(const Pair& o) const {
      // Lives too: a freed collider's address may come back for a new one.
      return a == o.a && b == o.b && !aLife.owner_before(o.aLife) && !o.aLife.owner_before(aLife) &&
             !bLife.owner_before(o.bLife) && !o.bLife.owner_before(bLife);
    }
  };

  static PhysicsState& Of(Engine& engine);
  static uint64_t Key(int x, int y, int z);

  void Add(Collider* c);
  // Files a chunk collider in the grid by its current bounds (after SetMesh).
  void Regrid(Collider* c);
  // Drops dead colliders and bodies; re-files chunk colliders that moved.
  void Sweep();
  std::vector<Collider*> Candidates(const Bounds& box);
  bool Raycast(Vector3 origin, Vector3 dir, float maxDistance, bool hitTriggers, RaycastHit& best);
  void GatherObstacles(const Bounds& region, const GameObject* self, std::vector<Obstacle>& out);
  void MoveBodies(float dt);
  void UpdateTriggers();
  // Before the end of the frame takes destroyed objects away: pairs with a
  // side about to go are ended now, while both can still be handed over.
  void OnFrameEnd(Engine& engine) override;

  std::vector<Entry> entries;
  std::vector<uint32_t> stamps;  // per entry: last query that took it
  uint32_t stamp = 0;
  std::vector<int> freeSlots;
  std::vector<int> loose;  // every collider not in the grid: boxes, bodies
  std::unordered_map<uint64_t, std::vector<int>> grid;
  bool haveExtent = false;
  Vector3Int extentMin, extentMax;  // grid cells ever filled
  std::vector<BodyEntry> bodies;
  std::vector<std::pair<CharacterController*, std::weak_ptr<const int>>> controllers;
  std::vector<Pair> pairs;  // overlapping at the last step
  int moveCursor = 0;       // next entry the moved-chunk check looks at

 private:
  void GridRemove(int slot);
  void GridInsert(int slot);
  uint32_t NextStamp();
};

}  // namespace bh
