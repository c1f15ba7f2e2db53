#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace bh {
namespace {

using Block = std::tuple<int, int, int>;

// A collision mesh the way a chunk builds one: block (x, y, z) fills
// (x, y, z - 1)..(x + 1, y + 1, z); each exposed face is a quad from a start
// corner and two edges, triangles (c, c+1, c+2) and (c+3, c+2, c+1).
std::shared_ptr<Mesh> CellMesh(const std::set<Block>& blocks) {
  auto m = std::make_shared<Mesh>();
  auto face = [&](Vector3 s, Vector3 e1, Vector3 e2) {
    int c = int(m->vertices.size());
    m->vertices.insert(m->vertices.end(), {s, s + e1, s + e2, s + e1 + e2});
    m->triangles.insert(m->triangles.end(), {c, c + 1, c + 2, c + 3, c + 2, c + 1});
  };
  for (const auto& cell : blocks) {
    const auto [x, y, z] = cell;
    auto air = [&](int dx, int dy, int dz) {
      return !blocks.count({std::get<0>(cell) + dx, std::get<1>(cell) + dy, std::get<2>(cell) + dz});
    };
    float fx = float(x), fy = float(y), fz = float(z);
    if (air(0, -1, 0)) face({fx + 1, fy, fz}, {-1, 0, 0}, {0, 0, -1});
    if (air(0, 1, 0)) face({fx, fy + 1, fz}, {1, 0, 0}, {0, 0, -1});
    if (air(-1, 0, 0)) face({fx, fy, fz}, {0, 1, 0}, {0, 0, -1});
    if (air(1, 0, 0)) face({fx + 1, fy + 1, fz}, {0, -1, 0}, {0, 0, -1});
    if (air(0, 0, -1)) face({fx + 1, fy, fz - 1}, {-1, 0, 0}, {0, 1, 0});
    if (air(0, 0, 1)) face({fx, fy, fz}, {1, 0, 0}, {0, 1, 0});
  }
  return m;
}

std::set<Block> Slab(int x0, int x1, int y, int z0, int z1) {
  std::set<Block> s;
  for (int x = x0; x <= x1; ++x)
    for (int z = z0; z <= z1; ++z) s.insert({x, y, z});
  return s;
}

class Recorder : public Behaviour {
 public:
  std::vector<std::string>* log = nullptr;
  std::vector<ControllerColliderHit> hits;
  void OnTriggerEnter(Collider& o) override { log->push_back("Enter " + o.gameObject().name); }
  void OnTriggerStay(Collider& o) override { log->push_back("Stay " + o.gameObject().name); }
  void OnTriggerExit(Collider& o) override { log->push_back("Exit " + o.gameObject().name); }
  void OnControllerHit(const ControllerColliderHit& h) override { hits.push_back(h); }
};

// Destroys its own object in Update once armed, after that frame's steps.
class SelfDestroyer : public Behaviour {
 public:
  bool armed = false;
  void Update() override {
    if (armed) gameObject().engine().Destroy(gameObject());
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  MeshCollider& Chunk(Vector3Int chunkPos, const std::set<Block>& localBlocks) {
    GameObject& o = engine.CreateObject("Chunk");
    o.tag = "Chunk";
    o.transform().SetPosition((chunkPos.ToVector3() * 16.0f));
    auto& mc = o.AddComponent<MeshCollider>();
    mc.SetMesh(CellMesh(localBlocks));
    return mc;
  }
  BoxCollider& Box(const std::string& name, Vector3 center, Vector3 size, bool trigger = false) {
    GameObject& o = engine.CreateObject(name);
    o.transform().SetPosition(center);
    auto& b = o.AddComponent<BoxCollider>();
    b.size = size;
    b.isTrigger = trigger;
    return b;
  }
  CharacterController& Body(Vector3 feet, float radius = 0.4f, float height = 2.0f) {
    GameObject& o = engine.CreateObject("Player");
    o.tag = "Player";
    auto& cc = o.AddComponent<CharacterController>();
    cc.radius = radius;
    cc.height = height;
    o.transform().SetPosition(feet + Vector3{0, height * 0.5f, 0});
    return cc;
  }
  static float Feet(const CharacterController& cc) { return cc.transform().position().y - cc.height * 0.5f; }

  Engine engine;
};

// ---- chunk colliders and rays ----------------------------------------------------

TEST_F(PhysicsTest, CellsAreRecoveredFromTheFacesAndRebuiltOnEveryMesh) {
  // Block (2, 3, 4) of chunk (1, 0, 0) fills world (18, 3, 3)..(19, 4, 4).
  MeshCollider& mc = Chunk({1, 0, 0}, {{2, 3, 4}, {2, 4, 4}});
  EXPECT_EQ(mc.solidCellCount(), 2u);
  EXPECT_TRUE(mc.IsSolidCell(18, 3, 3));
  EXPECT_TRUE(mc.IsSolidCell(18, 4, 3));
  EXPECT_FALSE(mc.IsSolidCell(18, 3, 4));
  EXPECT_FALSE(mc.IsSolidCell(2, 3, 3));
  Bounds b = mc.bounds();
  EXPECT_EQ(b.min(), Vector3(18, 3, 3));
  EXPECT_EQ(b.max(), Vector3(19, 5, 4));

  // Digging the lower block: the new mesh replaces the old cells.
  mc.SetMesh(CellMesh({{2, 4, 4}}));
  EXPECT_EQ(mc.solidCellCount(), 1u);
  EXPECT_FALSE(mc.IsSolidCell(18, 3, 3));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({18.5f, 10, 3.5f}, Vector3::down(), hit));
  EXPECT_FLOAT_EQ(hit.point.y, 5.0f);
  ASSERT_TRUE(Physics::Raycast({18.5f, -5, 3.5f}, Vector3::up(), hit));
  EXPECT_FLOAT_EQ(hit.point.y, 4.0f);  // the dug cell is air now
  mc.SetMesh(nullptr);
  EXPECT_EQ(mc.solidCellCount(), 0u);
  EXPECT_FALSE(Physics::Raycast({18.5f, 10, 3.5f}, Vector3::down(), hit));
}

TEST_F(PhysicsTest, RayHitsEachFaceOfACellWithItsNormalPointAndDistance) {
  Chunk({1, 0, 0}, {{2, 3, 4}});  // world cell (18, 3, 3)..(19, 4, 4), centre (18.5, 3.5, 3.5)
  const Vector3 centre{18.5f, 3.5f, 3.5f};
  struct Case {
    Vector3 normal;
  } cases[] = {{{1, 0, 0}}, {{-1, 0, 0}}, {{0, 1, 0}}, {{0, -1, 0}}, {{0, 0, 1}}, {{0, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.normal.x << "," << c.normal.y << "," << c.normal.z);
    // Off the cell's middle a little, so no edge is involved.
    Vector3 across{c.normal.x == 0 ? 0.1f : 0.0f, c.normal.y == 0 ? 0.2f : 0.0f, c.normal.z == 0 ? -0.3f : 0.0f};
    Vector3 origin = centre + c.normal * 6.0f + across;
    Vector3 dir = -c.normal;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(origin, dir, hit));
    EXPECT_EQ(hit.normal, c.normal);
    EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(hit.point, origin + dir * 5.5f), 0.0f, 1e-4f);
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject().tag, "Chunk");
    // Length limits: just short misses, just enough hits.
    EXPECT_FALSE(Physics::Raycast(origin, dir, hit, 5.49f));
    EXPECT_TRUE(Physics::Raycast(origin, dir, hit, 5.51f));
    // Faces are one-sided: from inside the cell the ray leaves unseen.
    EXPECT_FALSE(Physics::Raycast(centre, -dir, hit));
  }
  // A slanted ray reports the face it crosses and the exact point.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({16.5f, 6.0f, 3.5f}, Vector3{1, -1, 0}, hit));
  EXPECT_EQ(hit.normal, Vector3(0, 1, 0));
  EXPECT_NEAR(hit.point.x, 18.5f, 1e-4f);
  EXPECT_NEAR(hit.point.y, 4.0f, 1e-4f);
  EXPECT_NEAR(hit.distance, std::sqrt(8.0f), 1e-4f);
}

TEST_F(PhysicsTest, RayTakesTheNearestColliderAndSkipsTriggersAndItsStartingBox) {
  Chunk({0, 0, 0}, Slab(0, 15, 0, 1, 16));  // floor, top at y = 1
  BoxCollider& crate = Box("Crate", {4.5f, 1.5f, 4.5f}, {1, 1, 1});
  Box("Zone", {4.5f, 4.0f, 4.5f}, {2, 2, 2}, true);
  CharacterController& body = Body({8.5f, 1.0f, 8.5f});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({4.5f, 10, 4.5f}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider, &crate);
  EXPECT_FLOAT_EQ(hit.point.y, 2.0f);
  ASSERT_TRUE(Physics::Raycast({4.5f, 10, 4.5f}, Vector3::down(), hit, Mathf::Infinity, true));
  EXPECT_EQ(hit.collider->gameObject().name, "Zone");
  EXPECT_FLOAT_EQ(hit.point.y, 5.0f);
  // From inside the crate the ray passes out of it to the floor below.
  ASSERT_TRUE(Physics::Raycast({4.5f, 1.5f, 4.5f}, Vector3::down(), hit, 0.51f));
  EXPECT_EQ(hit.collider->gameObject().tag, "Chunk");
  EXPECT_FLOAT_EQ(hit.distance, 0.5f);
  // Character capsules are hit from outside and not from their own middle.
  ASSERT_TRUE(Physics::Raycast({0.5f, 2.0f, 8.5f}, Vector3::right(), hit));
  EXPECT_EQ(hit.collider, &body);
  EXPECT_NEAR(hit.point.x, 8.1f, 1e-4f);
  EXPECT_EQ(hit.normal, Vector3(-1, 0, 0));
  ASSERT_TRUE(Physics::Raycast(body.transform().position(), Vector3::down(), hit));
  EXPECT_EQ(hit.collider->gameObject().tag, "Chunk");
  EXPECT_NEAR(hit.distance, 1.0f, 1e-4f);
  // Disabled, then destroyed: gone from queries.
  crate.enabled = false;
  ASSERT_TRUE(Physics::Raycast({4.5f, 10, 4.5f}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider->gameObject().tag, "Chunk");
  crate.enabled = true;
  engine.Destroy(crate.gameObject());
  engine.Step(0.02f);
  ASSERT_TRUE(Physics::Raycast({4.5f, 10, 4.5f}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider->gameObject().tag, "Chunk");
}

TEST_F(PhysicsTest, RaysFindTheNearestOfManyChunksAndChunksThatMoved) {
  // A row of one-block chunks far apart along x; the grid walk must give the
  // nearest one whichever way the ray goes.
  std::vector<MeshCollider*> row;
  for (int cx = 0; cx < 20; ++cx) row.push_back(&Chunk({cx * 3, 0, 0}, {{8, 8, 8}}));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-100, 8.5f, 7.5f}, Vector3::right(), hit));
  EXPECT_EQ(hit.collider, row.front());
  ASSERT_TRUE(Physics::Raycast({2000, 8.5f, 7.5f}, Vector3::left(), hit));
  EXPECT_EQ(hit.collider, row.back());
  ASSERT_TRUE(Physics::Raycast({10 * 48 + 20, 8.5f, 7.5f}, Vector3::left(), hit));
  EXPECT_EQ(hit.collider, row[10]);
  EXPECT_FALSE(Physics::Raycast({-100, 8.5f, 7.5f}, Vector3::right(), hit, 50));
  // A chunk moved by code is found at its new place after the next step.
  row[5]->transform().SetPosition({0, 64, 0});
  engine.Step(0.02f);
  ASSERT_TRUE(Physics::Raycast({8.5f, 200, 7.5f}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider, row[5]);
  EXPECT_FLOAT_EQ(hit.point.y, 73.0f);
  ASSERT_TRUE(Physics::Raycast({5 * 48 - 20, 8.5f, 7.5f}, Vector3::right(), hit));
  EXPECT_EQ(hit.collider, row[6]);
}

// ---- the character body ----------------------------------------------------------

TEST_F(PhysicsTest, BodyRestsOnCellTopsAndKeepsReportingBelow) {
  Chunk({0, 0, 0}, Slab(0, 15, 0, 1, 16));
  CharacterController& body = Body({8.5f, 1.0f, 8.5f});
  auto& rec = body.gameObject().AddComponent<Recorder>();
  for (int i = 0; i < 100; ++i) {
    int flags = body.Move({0, -0.01f, 0});
    ASSERT_TRUE(flags & CollidedBelow) << "step " << i;
    ASSERT_TRUE(body.isGrounded());
    ASSERT_NEAR(Feet(body), 1.0f, 2e-3f);
  }
  ASSERT_FALSE(rec.hits.empty());
  EXPECT_EQ(rec.hits.back().normal, Vector3(0, 1, 0));
  EXPECT_NEAR(rec.hits.back().point.y, 1.0f, 1e-4f);
  EXPECT_EQ(rec.hits.back().collider->gameObject().tag, "Chunk");
  // No push, no contact; lifted clear, nothing below.
  EXPECT_EQ(body.Move({0, 0, 0}), CollisionNone);
  body.transform().Translate({0, 0.5f, 0});
  EXPECT_FALSE(body.Move({0, -0.1f, 0}) & CollidedBelow);
}

TEST_F(PhysicsTest, BodyWalksAcrossSeamsOfCellsAndBoxesWithoutSnagging) {
  for (bool boxes : {false, true}) {
    SCOPED_TRACE(boxes ? "floor of boxes" : "floor of cells over two chunks");
    Engine e;  // a world of its own for each floor
    if (boxes) {
      for (int x = 0; x < 32; ++x)
        for (int z = 0; z < 4; ++z) {
          auto& o = e.CreateObject("Tile");
          o.transform().SetPosition({x + 0.5f, 0.5f, z + 0.5f});
          o.AddComponent<BoxCollider>();
        }
    } else {
      for (int cx = 0; cx < 2; ++cx) {
        auto& o = e.CreateObject("Chunk");
        o.transform().SetPosition({cx * 16.0f, 0, 0});
        o.AddComponent<MeshCollider>().SetMesh(CellMesh(Slab(0, 15, 0, 1, 4)));
      }
    }
    auto& p = e.CreateObject("Player");
    auto& body = p.AddComponent<CharacterController>();
    body.radius = 0.4f;
    p.transform().SetPosition({1.0f, 2.0f, 2.0f});
    // 11 units per second (running) with the motor's downward push.
    for (int i = 0; i < 100; ++i) {
      int flags = body.Move(Vector3{11, -0.75f * 11, 0} * 0.02f);
      ASSERT_TRUE(flags & CollidedBelow) << "step " << i;
      ASSERT_FALSE(flags & CollidedSides) << "snagged at step " << i << " x=" << p.transform().position().x;
    }
    EXPECT_NEAR(p.transform().position().x, 1.0f + 22.0f, 1e-3f);
    EXPECT_NEAR(p.transform().position().y, 2.0f, 2e-3f);
  }
}

TEST_F(PhysicsTest, FallingBodyLandsAndNeverTunnelsThroughAOneCellFloor) {
  Chunk({0, 0, 0}, Slab(0, 15, 5, 1, 16));  // one layer, top at y = 6
  struct Case {
    const char* name;
    float speed;  // units per second downward, or 0 for one long move
  } cases[] = {{"gravity from 10 up", -1}, {"60 units per second", 60}, {"one long move", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterController& body = Body({8.5f, 16.0f, 8.5f});
    bool landed = false;
    if (c.speed == 0) {
      landed = body.Move({0, -40, 0}) & CollidedBelow;
    } else {
      float v = 0;
      for (int i = 0; i < 200 && !landed; ++i) {
        v = c.speed > 0 ? -c.speed : v - 20 * 0.02f;
        landed = body.Move({0, v * 0.02f, 0}) & CollidedBelow;
      }
    }
    EXPECT_TRUE(landed);
    EXPECT_NEAR(Feet(body), 6.0f, 2e-3f);
    engine.DestroyImmediate(body.gameObject());
  }
  // A thin box plank stops a fast body as well.
  Box("Plank", {30.5f, 3.0f, 8.5f}, {4, 0.05f, 4});
  CharacterController& body = Body({30.5f, 12.0f, 8.5f});
  for (int i = 0; i < 50; ++i) body.Move({0, -60 * 0.02f, 0});
  EXPECT_NEAR(Feet(body), 3.025f, 2e-3f);
}

TEST_F(PhysicsTest, BodySlidesAlongAWallAndStopsUnderACeiling) {
  // Floor at y = 1 and a wall of cells whose face is the plane x = 10.
  std::set<Block> cells = Slab(0, 15, 0, 1, 16);
  for (int y = 1; y <= 4; ++y)
    for (int z = 1; z <= 16; ++z) cells.insert({10, y, z});
  Chunk({0, 0, 0}, cells);
  CharacterController& body = Body({8.0f, 1.0f, 3.0f});
  auto& rec = body.gameObject().AddComponent<Recorder>();
  int flags = 0;
  for (int i = 0; i < 50; ++i) flags = body.Move(Vector3{6, -2, 6} * 0.02f);
  Vector3 p = body.transform().position();
  EXPECT_NEAR(p.x, 10.0f - 0.4f, 2e-3f);
  EXPECT_NEAR(p.z, 3.0f + 6.0f, 2e-3f);  // the along-wall part is kept whole
  EXPECT_TRUE(flags & CollidedSides);
  EXPECT_TRUE(flags & CollidedBelow);
  bool sawWall = false;
  for (const auto& h : rec.hits)
    if (h.normal == Vector3(-1, 0, 0)) {
      sawWall = true;
      EXPECT_NEAR(h.point.x, 10.0f, 1e-4f);
      EXPECT_GT(h.moveLength, 0.0f);
    }
  EXPECT_TRUE(sawWall);

  // A ceiling box: jumping into it reports above and stops the body.
  Box("Ceiling", {3.0f, 4.5f, 3.0f}, {4, 1, 4});
  CharacterController& jumper = Body({3.0f, 1.0f, 3.0f});
  int up = jumper.Move({0, 3, 0});
  EXPECT_TRUE(up & CollidedAbove);
  EXPECT_NEAR(jumper.transform().position().y + 1.0f, 4.0f, 2e-3f);
}

TEST_F(PhysicsTest, BodyCaughtInsideANewBlockLeavesThroughItsNearestOpenFace) {
  // A block appears around the body's legs on a floor (top at y = 1): the
  // body leaves upward through the block's top, the only near face there is.
  std::set<Block> cells = Slab(0, 15, 0, 1, 16);
  cells.insert({8, 1, 9});  // world (8, 1, 8)..(9, 2, 9)
  Chunk({0, 0, 0}, cells);
  CharacterController& body = Body({8.5f, 1.2f, 8.5f});
  int flags = body.Move({0, -0.01f, 0});
  EXPECT_TRUE(flags & CollidedBelow);
  EXPECT_NEAR(Feet(body), 2.0f, 2e-3f);
  EXPECT_NEAR(body.transform().position().x, 8.5f, 1e-4f);
  // Broken input leaves the body where it is.
  Vector3 before = body.transform().position();
  EXPECT_EQ(body.Move({std::nanf(""), 0, 0}), CollisionNone);
  EXPECT_EQ(body.transform().position(), before);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({std::nanf(""), 5, 5}, Vector3::down(), hit));
  EXPECT_FALSE(Physics::Raycast({8.5f, 5, 8.5f}, Vector3::zero(), hit));
  // Boxes overlapping a query box, triggers on request.
  Box("Zone", {3, 3, 3}, {1, 1, 1}, true);
  Box("Crate", {3, 4.2f, 3}, {1, 1, 1});
  Bounds q({3, 3.5f, 3}, {0.5f, 0.5f, 0.5f});
  EXPECT_EQ(Physics::OverlapBox(q).size(), 2u);
  ASSERT_EQ(Physics::OverlapBox(q, false).size(), 1u);
  EXPECT_EQ(Physics::OverlapBox(q, false)[0]->gameObject().name, "Crate");
  // A box as big as floats go finds everything: chunk, body and both boxes.
  EXPECT_EQ(Physics::OverlapBox(Bounds({0, 0, 0}, {3e38f, 3e38f, 3e38f})).size(), 4u);
}

// ---- triggers and rigid bodies ------------------------------------------------------

TEST_F(PhysicsTest, TriggerReportsEnterStayEveryStepAndExitToBothSides) {
  std::vector<std::string> zoneLog, playerLog;
  BoxCollider& zone = Box("Zone", {0, 1, 5}, {2, 2, 2}, true);
  auto& zr = zone.gameObject().AddComponent<Recorder>();
  zr.log = &zoneLog;
  Box("Wall", {0, 1, -5}, {2, 2, 2});  // solid: no reports
  CharacterController& body = Body({0, 0, 0});
  auto& pr = body.gameObject().AddComponent<Recorder>();
  pr.log = &playerLog;

  engine.Step(0.02f);
  EXPECT_TRUE(zoneLog.empty());
  body.transform().SetPosition({0, 1, 4.5f});  // into the zone
  engine.Step(0.02f);
  engine.Step(0.02f);
  body.transform().SetPosition({0, 1, 10});  // out again
  engine.Step(0.02f);
  engine.Step(0.02f);
  std::vector<std::string> want{"Enter Player", "Stay Player", "Stay Player", "Exit Player"};
  EXPECT_EQ(zoneLog, want);
  EXPECT_EQ(playerLog, (std::vector<std::string>{"Enter Zone", "Stay Zone", "Stay Zone", "Exit Zone"}));

  // Leaving by being hidden counts as leaving; the hidden side hears nothing.
  zoneLog.clear();
  playerLog.clear();
  body.transform().SetPosition({0, 1, 5});
  engine.Step(0.02f);
  body.gameObject().SetActive(false);
  engine.Step(0.02f);
  EXPECT_EQ(zoneLog, (std::vector<std::string>{"Enter Player", "Stay Player", "Exit Player"}));
  EXPECT_EQ(playerLog, (std::vector<std::string>{"Enter Zone", "Stay Zone"}));

  // A rigid body is a moving side too. Destroyed while inside, it leaves at
  // the next step while it still exists; one already gone (destroyed at once)
  // is dropped without a report, as there is nothing left to hand over.
  zoneLog.clear();
  auto makeDrop = [&](const char* name) -> GameObject& {
    auto& d = engine.CreateObject(name);
    d.transform().SetPosition({0, 1, 5});
    d.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
    d.AddComponent<Rigidbody>().isKinematic = true;
    return d;
  };
  GameObject& drop = makeDrop("Drop");
  engine.Step(0.02f);
  engine.Destroy(drop);
  engine.Step(0.02f);
  engine.Step(0.02f);
  EXPECT_EQ(zoneLog, (std::vector<std::string>{"Enter Drop", "Stay Drop", "Exit Drop"}));
  // Destroyed in Update, after the frame's steps: it leaves at the end of
  // that frame, before it is taken away.
  zoneLog.clear();
  GameObject& late = makeDrop("Late");
  auto& killer = late.AddComponent<SelfDestroyer>();
  engine.Step(0.02f);
  killer.armed = true;
  engine.Step(0.02f);
  EXPECT_EQ(zoneLog, (std::vector<std::string>{"Enter Late", "Stay Late", "Stay Late", "Exit Late"}));
  engine.Step(0.02f);
  EXPECT_EQ(zoneLog.size(), 4u);
  zoneLog.clear();
  GameObject& gone = makeDrop("Gone");
  engine.Step(0.02f);
  engine.DestroyImmediate(gone);
  engine.Step(0.02f);
  EXPECT_EQ(zoneLog, (std::vector<std::string>{"Enter Gone", "Stay Gone"}));
}

TEST_F(PhysicsTest, RigidBodyDropFallsAndComesToRestOnTheFloor) {
  Chunk({0, 0, 0}, Slab(0, 15, 0, 1, 16));
  auto& drop = engine.CreateObject("Drop");
  drop.transform().SetPosition({4.5f, 6.0f, 4.5f});
  drop.AddComponent<BoxCollider>().size = {0.25f, 0.25f, 0.25f};
  auto& rb = drop.AddComponent<Rigidbody>();
  rb.velocity = {0, 2, 0};
  engine.RunFor(0.1, 0.02f);
  EXPECT_GT(drop.transform().position().y, 6.0f);  // thrown up first
  engine.RunFor(3.0, 0.02f);
  Vector3 rest = drop.transform().position();
  EXPECT_NEAR(rest.y, 1.125f, 2e-3f);
  EXPECT_FLOAT_EQ(rest.x, 4.5f);
  engine.RunFor(1.0, 0.02f);
  EXPECT_NEAR(drop.transform().position().y, rest.y, 1e-4f);
  EXPECT_LT(rb.velocity.magnitude(), 0.25f);

  // A bullet without gravity flies straight and stops at a wall.
  Box("Wall", {12.5f, 3, 4.5f}, {1, 4, 4});
  auto& bullet = engine.CreateObject("Bullet");
  bullet.transform().SetPosition({5, 3, 4.5f});
  bullet.AddComponent<BoxCollider>().size = {0.1f, 0.1f, 0.1f};
  auto& brb = bullet.AddComponent<Rigidbody>();
  brb.useGravity = false;
  brb.velocity = {50, 0, 0};
  engine.RunFor(1.0, 0.02f);
  EXPECT_NEAR(bullet.transform().position().x, 12.0f - 0.05f, 2e-3f);
  EXPECT_FLOAT_EQ(bullet.transform().position().y, 3.0f);
  // Kinematic bodies are left where code puts them.
  brb.isKinematic = true;
  brb.velocity = {0, 0, 5};
  engine.RunFor(0.2, 0.02f);
  EXPECT_FLOAT_EQ(bullet.transform().position().z, 4.5f);
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// A box collider grows with its object's scale (level platforms are scaled
// cubes), and a mirrored axis still gives a box, not an inside-out one.
TEST(BoxColliderScale, BoundsFollowTheObjectsScale) {
  Engine engine;
  auto& o = engine.CreateObject("platform");
  o.transform().localPosition = {10, 0, 0};
  o.transform().localScale = {4, 0.5f, -2};
  auto& box = o.AddComponent<BoxCollider>();
  box.center = {0.5f, 1, 0};
  Bounds b = box.bounds();
  EXPECT_NEAR(b.center.x, 12, 1e-5);
  EXPECT_NEAR(b.center.y, 0.5f, 1e-5);
  EXPECT_NEAR(b.size().x, 4, 1e-5);
  EXPECT_NEAR(b.size().y, 0.5f, 1e-5);
  EXPECT_NEAR(b.size().z, 2, 1e-5);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({12, 10, 0}, Vector3::down(), hit));
  EXPECT_NEAR(hit.point.y, 0.75f, 1e-4);
}

}  // namespace
}  // namespace bh
