/*
 * Exercises the player's block targeting, digging, placing and picking, its hotbar and its
 * inventory panel by feeding input to a running engine and reading back the result. A typical test
 * shapes a few cells, poses the camera with Aim, sends a Click or Tap that runs whole frames, then
 * checks cells, chunk meshes, sounds or slots. Cells written with TrySetBlock reach a chunk's mesh
 * only when it is rebuilt, so tests that reshape the ground call Regenerate before they aim. Each
 * test gets its own fixture, and with it a fresh flat world.
 */
#include <gtest/gtest.h>

#include "support/SandboxRig.h"

namespace bh {
namespace {

using test::Playground;
using test::SandboxRig;

// The ground's top is y = 17; block (x, 16, z) fills (x, 16, z - 1)..(x + 1, 17, z).
// An eye at (x + 0.5, 19, z - 0.5) looking straight down hits the top face of
// that block at (x + 0.5, 17, z - 0.5).
Vector3 EyeAbove(int x, int z, float y = 19.0f) { return {x + 0.5f, y, z - 0.5f}; }

class PlayerIOTest : public ::testing::Test {
 protected:
  // Start has to come first: it creates the chunks and steps a frame so that their meshes exist
  // before a test aims at them or remembers one.
  void SetUp() override {
    // The player stands well away from the blocks under test.
    rig.Start({40.5f, SandboxRig::kGroundTop, 40.5f});
    rig.engine.RunFor(0.2, SandboxRig::kDt);
  }
  // Tells whether a chunk was rebuilt: a rebuild shows as a different mesh pointer. Holding the
  // shared pointer keeps the old mesh alive, so a new one can't land on the same address and look
  // unchanged. A position without a chunk gives null, and two nulls compare equal.
  std::shared_ptr<Mesh> MeshOf(int cx, int cy, int cz) {
    Chunk* c = rig.ChunkAt(cx, cy, cz);
    return c ? c->mesh : nullptr;
  }
  uint8_t Block(int x, int y, int z) { return rig.world->GetBlock(x, y, z); }
  SandboxRig rig{Playground()};
};

TEST_F(PlayerIOTest, TargetingMarksHitAndFrontCellsAndHidesTheMarkerOffTarget) {
  rig.Aim(EyeAbove(5, 5), SandboxRig::kDown);
  rig.engine.Step(SandboxRig::kDt);
  ASSERT_TRUE(rig.io->retDel->activeSelf());
  // Markers sit at cell centres. Block (5, 16, 5) spans x 5..6, y 16..17 and z 4..5, which gives
  // (5.5, 16.5, 4.5); the front cell is one higher because the ray enters through the top face.
  EXPECT_EQ(rig.io->retDel->transform().position(), (Vector3{5.5f, 16.5f, 4.5f}));
  EXPECT_EQ(rig.io->retAdd->transform().position(), (Vector3{5.5f, 17.5f, 4.5f}));

  rig.Aim(EyeAbove(5, 5, 25.0f), SandboxRig::kDown);  // 8 units up: beyond reach
  rig.engine.Step(SandboxRig::kDt);
  EXPECT_FALSE(rig.io->retDel->activeSelf());
  EXPECT_EQ(rig.io->retAdd->transform().position(), (Vector3{5.5f, 17.5f, 4.5f})) << "only moved while targeting";

  // Back within reach first, so that only the pause can account for the hidden marker. The pause
  // is likewise lifted before the inventory is shown, to test each condition alone.
  rig.Aim(EyeAbove(5, 5), SandboxRig::kDown);
  rig.menu->paused = true;
  rig.engine.Step(SandboxRig::kDt);
  EXPECT_FALSE(rig.io->retDel->activeSelf()) << "no targeting while paused";
  rig.menu->paused = false;
  rig.io->inventory->SetActive(true);
  rig.engine.Step(SandboxRig::kDt);
  EXPECT_FALSE(rig.io->retDel->activeSelf()) << "no targeting while the inventory is shown";
}

TEST_F(PlayerIOTest, SideFaceHitPutsTheFrontCellAcrossTheFace) {
  rig.world->TrySetBlock(6, 17, 5, 3);  // a stone on the ground
  // World y = 17 lies in chunk layer 1 (17 / 16), and x = 6 and z = 5 lie in chunk 0 on their
  // axes.
  rig.ChunkAt(0, 1, 0)->Regenerate();
  // From the -x side, level with the stone's middle, looking along +x.
  rig.Aim({3.0f, 17.5f, 4.5f}, {0, 90, 0});
  rig.engine.Step(SandboxRig::kDt);
  ASSERT_TRUE(rig.io->retDel->activeSelf());
  // The ray along +x meets the stone's face at x = 6, so the hit cell is x 6..7 and the front cell
  // is its -x neighbour, x 5..6, at the same height.
  EXPECT_EQ(rig.io->retDel->transform().position(), (Vector3{6.5f, 17.5f, 4.5f}));
  EXPECT_EQ(rig.io->retAdd->transform().position(), (Vector3{5.5f, 17.5f, 4.5f}));
}

TEST_F(PlayerIOTest, DigUnderAPlantTakesThePlantAndLeavesTheBlock) {
  // On soil, whose sound differs from the plant's (grass shares it).
  rig.world->TrySetBlock(5, 16, 5, 1);
  rig.world->TrySetBlock(5, 17, 5, 30);
  rig.ChunkAt(0, 1, 0)->Regenerate();
  rig.Aim(EyeAbove(5, 5), SandboxRig::kDown);
  rig.engine.Step(SandboxRig::kDt);
  EXPECT_EQ(rig.io->retDel->transform().position(), (Vector3{5.5f, 17.5f, 4.5f})) << "the marker sits on the plant";
  // Taken after the frame that follows Regenerate, so that a different mesh below comes from the
  // dig and not from the setup.
  auto before = MeshOf(0, 1, 0);
  rig.Click({0});
  EXPECT_EQ(Block(5, 17, 5), 0);
  EXPECT_EQ(Block(5, 16, 5), 1) << "the soil under the plant stays";
  EXPECT_EQ(rig.SoundsPlayed(test::StemOf(30)), 1);
  EXPECT_EQ(rig.SoundsPlayed(test::StemOf(1)), 0);
  EXPECT_NE(MeshOf(0, 1, 0), before) << "the hit chunk is rebuilt";
}

TEST_F(PlayerIOTest, DigRemovesTheBlockWithItsSoundAndVolume) {
  rig.Aim(EyeAbove(5, 5), SandboxRig::kDown);
  rig.Click({0});
  EXPECT_EQ(Block(5, 16, 5), 0);
  ASSERT_EQ(rig.SoundsPlayed(test::StemOf(2)), 1);
  // The clip's number and the pitch may differ from one sound to the next, so they are checked as
  // ranges, while the volume is fixed.
  for (Transform* t : rig.sounds->transform().children()) {
    auto* s = t->gameObject().GetComponent<AudioSource>();
    std::string name = s->clip->name;
    char digit = name.back();
    EXPECT_TRUE(digit >= '1' && digit <= '4') << name;
    EXPECT_FLOAT_EQ(s->volume, 0.2f);
    EXPECT_GE(s->pitch, 0.9f);
    EXPECT_LE(s->pitch, 1.1f);
  }
  // The next block down is now the target.
  rig.Click({0});
  // The camera hasn't moved: with the grass gone, the same ray goes on to the stone whose top is
  // at y = 16, 3 units below the eye. That stone belongs to chunk layer 0, so this also needs the
  // first dig to have opened the chunk below.
  EXPECT_EQ(Block(5, 15, 5), 0);
  EXPECT_EQ(rig.SoundsPlayed(test::StemOf(3)), 1);
}

TEST_F(PlayerIOTest, DiggingBedrockKeepsItSilentlyButStillRebuilds) {
  rig.world->TrySetBlock(8, 16, 8, 4);
  rig.ChunkAt(0, 1, 0)->Regenerate();
  rig.Aim(EyeAbove(8, 8), SandboxRig::kDown);
  rig.engine.Step(SandboxRig::kDt);
  auto hitBefore = MeshOf(0, 1, 0);
  // Particle bursts are counted before and after, since the check is that this click adds none.
  int bursts = rig.Bursts();
  rig.Click({0});
  EXPECT_EQ(Block(8, 16, 8), 4);
  EXPECT_EQ(rig.SoundsPlayed(""), 0);
  EXPECT_EQ(rig.Bursts(), bursts);
  // The refresh after a dig doesn't depend on whether the block was removed, so the mesh is
  // replaced even though the cell still holds bedrock.
  EXPECT_NE(MeshOf(0, 1, 0), hitBefore);
}

TEST_F(PlayerIOTest, DigAtLocalYZeroCreatesTheMissingChunkBelowThroughTheColumnPass) {
  // The stone layer under the grass is hidden everywhere, so no chunk exists
  // for layer 0 until a dig opens it.
  ASSERT_FALSE(rig.world->ChunkExistsAt(1, 0, 1));
  rig.Aim(EyeAbove(20, 20), SandboxRig::kDown);  // (20, 16, 20): local (4, 0, 4) of chunk (1, 1, 1)
  auto hitBefore = MeshOf(1, 1, 1);
  const Vector3Int sides[] = {{0, 1, 1}, {2, 1, 1}, {1, 1, 0}, {1, 1, 2}};
  std::vector<std::shared_ptr<Mesh>> sideMeshes;
  // The meshes themselves are kept, not just their addresses, so the comparison at the end can't
  // be fooled by reused memory.
  for (auto q : sides) sideMeshes.push_back(MeshOf(q.x, q.y, q.z));
  rig.Click({0});
  ASSERT_EQ(Block(20, 16, 20), 0);
  EXPECT_TRUE(rig.world->ChunkExistsAt(1, 0, 1)) << "created by the column pass";
  EXPECT_NE(MeshOf(1, 1, 1), hitBefore);
  // Not a border cell: the side neighbours stay as they were.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(MeshOf(sides[i].x, sides[i].y, sides[i].z), sideMeshes[i]) << i;
}

TEST_F(PlayerIOTest, DigOnAChunkBorderRebuildsTheNeighbour) {
  auto left = MeshOf(0, 1, 1);
  auto right = MeshOf(1, 1, 1);
  auto far = MeshOf(2, 1, 1);
  // 16 = 1 * 16 + 0, so the cell touches chunk 0 on the x axis. Its faces may be exposed there by
  // the dig, while chunk 2 on the far side can't be affected.
  rig.Aim(EyeAbove(16, 20), SandboxRig::kDown);  // local x = 0 of chunk (1, 1, 1)
  rig.Click({0});
  EXPECT_NE(MeshOf(0, 1, 1), left) << "x - 1 neighbour";
  EXPECT_NE(MeshOf(1, 1, 1), right);
  EXPECT_EQ(MeshOf(2, 1, 1), far);
  // Read after the first dig, so that only the second one can account for a change. There z = 31
  // is 1 * 16 + 15, the last cell before chunk 2.
  auto z0 = MeshOf(1, 1, 0), z2 = MeshOf(1, 1, 2);
  rig.Aim(EyeAbove(20, 31), SandboxRig::kDown);  // local z = 15
  rig.Click({0});
  EXPECT_NE(MeshOf(1, 1, 2), z2) << "z + 1 neighbour";
  EXPECT_EQ(MeshOf(1, 1, 0), z0);
}

TEST_F(PlayerIOTest, PlacePutsTheSelectedBlockInTheFrontCell) {
  // Slot 1 of the rig's hotbar holds 13, the id expected in the cell above the grass.
  rig.io->currentSlot = 1;  // log
  rig.Aim(EyeAbove(5, 5), SandboxRig::kDown);
  rig.Click({1});
  EXPECT_EQ(Block(5, 17, 5), 13);
  EXPECT_EQ(rig.SoundsPlayed(test::StemOf(13)), 1);
}

TEST_F(PlayerIOTest, PlacingIntoThePlayersOwnCellDoesNothing) {
  // The body is 2 high, so it fills y 17..19 and overlaps the front cell (5, 17, 5), which spans y
  // 17..18.
  rig.PlaceFeet({5.5f, SandboxRig::kGroundTop, 4.5f});
  rig.Aim(EyeAbove(5, 5, 18.5f), SandboxRig::kDown);
  rig.engine.RunFor(0.1, SandboxRig::kDt);  // the reticle moves, then the physics step reports the overlap
  ASSERT_TRUE(rig.reticule->touchingPlayer);
  rig.Click({1});
  EXPECT_EQ(Block(5, 17, 5), 0);
  EXPECT_EQ(rig.SoundsPlayed(""), 0);
  // Stepping away clears the flag and placing works again.
  rig.PlaceFeet({40.5f, SandboxRig::kGroundTop, 40.5f});
  // Aim detached the camera from the player, so it still looks at the same block after the move.
  // The frames are needed because the overlap flag changes with the physics step, not with the
  // position being set.
  rig.engine.RunFor(0.1, SandboxRig::kDt);
  EXPECT_FALSE(rig.reticule->touchingPlayer);
  rig.Click({1});
  EXPECT_EQ(Block(5, 17, 5), 5);
}

TEST_F(PlayerIOTest, PlacingAboveTheTopOfTheWorldOnlyPlaysTheSound) {
  for (int y = 17; y < 48; ++y) rig.world->TrySetBlock(20, y, 20, 3);
  // The column now reaches into chunk layer 2, so positions that have become visible need chunks.
  // The existing chunk (1, 1, 1) isn't made anew by this call and has to be regenerated
  // separately.
  rig.MakeChunks();
  rig.engine.Step(SandboxRig::kDt);
  rig.ChunkAt(1, 1, 1)->Regenerate();
  rig.Aim(EyeAbove(20, 20, 50.0f), SandboxRig::kDown);
  rig.engine.Step(SandboxRig::kDt);
  ASSERT_TRUE(rig.io->retDel->activeSelf());
  // The world is 3 * 16 = 48 blocks high, so the top block is y = 47 and the front cell, y = 48
  // with its centre at 48.5, lies outside it.
  ASSERT_EQ(rig.io->retAdd->transform().position().y, 48.5f);
  rig.Click({1});
  EXPECT_EQ(rig.world->GetBlock(20, 48, 20), 0);
  EXPECT_EQ(rig.SoundsPlayed(test::StemOf(5)), 1);
}

TEST_F(PlayerIOTest, PickingTable) {
  rig.world->TrySetBlock(5, 16, 5, 9);   // ore
  rig.world->TrySetBlock(6, 16, 5, 4);   // bedrock
  rig.world->TrySetBlock(7, 16, 5, 23);  // already in slot 5
  rig.world->TrySetBlock(8, 16, 5, 17);  // not in the hotbar
  rig.ChunkAt(0, 1, 0)->Regenerate();
  rig.io->hotbarBlocks = {5, 13, 14, 15, 1, 23, 24, 1, 2};
  const auto original = rig.io->hotbarBlocks;
  // Slot 2 holds 14. Neither the ore nor the bedrock is in the hotbar, so a pick that wrongly went
  // through would overwrite this slot and show up in the comparison.
  rig.io->currentSlot = 2;

  rig.Aim(EyeAbove(5, 5), SandboxRig::kDown);
  rig.Click({2});
  EXPECT_EQ(rig.io->hotbarBlocks, original) << "ores are never picked";
  rig.Aim(EyeAbove(6, 5), SandboxRig::kDown);
  rig.Click({2});
  EXPECT_EQ(rig.io->hotbarBlocks, original) << "bedrock is never picked";
  EXPECT_EQ(rig.io->currentSlot, 2);

  rig.Aim(EyeAbove(7, 5), SandboxRig::kDown);
  rig.Click({2});
  // A block already in the hotbar moves the selection to its slot, here from 2 to 5, and leaves
  // the contents alone. The next pick, 17, is in no slot and therefore overwrites slot 5.
  EXPECT_EQ(rig.io->currentSlot, 5);
  EXPECT_EQ(rig.io->hotbarBlocks, original);

  rig.Aim(EyeAbove(8, 5), SandboxRig::kDown);
  rig.Click({2});
  EXPECT_EQ(rig.io->hotbarBlocks[5], 17) << "replaces the current slot";
  EXPECT_EQ(rig.io->currentSlot, 5);

  // Dig and pick in one frame: the pick reads the dug cell as air.
  auto before = rig.io->hotbarBlocks;
  rig.Aim(EyeAbove(12, 5), SandboxRig::kDown);
  rig.Click({0, 2});
  EXPECT_EQ(Block(12, 16, 5), 0);
  EXPECT_EQ(rig.io->hotbarBlocks, before) << "air is never picked";
}

TEST_F(PlayerIOTest, DigPlaceAndPickInOneFrameRunInThatOrder) {
  rig.io->currentSlot = 3;  // 15
  rig.Aim(EyeAbove(9, 9), SandboxRig::kDown);
  // The order shows in the result: a pick before the place would have found grass, 2, moved the
  // selection to slot 8 and put 2 in the front cell instead of 15. The place also uses the front
  // cell found before the dig, so the block ends up above the hole.
  rig.Click({0, 1, 2});
  // Dug (9, 16, 9), placed 15 in the front cell (9, 17, 9), picked air.
  EXPECT_EQ(Block(9, 16, 9), 0);
  EXPECT_EQ(Block(9, 17, 9), 15);
  EXPECT_EQ(rig.SoundsPlayed(test::StemOf(2)), 1);
  EXPECT_EQ(rig.SoundsPlayed(test::StemOf(15)), 1);
}

TEST_F(PlayerIOTest, HitObjectWithoutChunkLogsItsNameAndSkipsTheRefresh) {
  GameObject& fake = rig.engine.CreateObject("NotAChunk");
  fake.tag = "Chunk";
  auto& box = fake.AddComponent<BoxCollider>();
  // The box spans y 18..19, so the ray from y = 21 meets it before the ground. The cell it covers,
  // (30, 18, 30), falls in chunk (1, 1, 1), which is why that chunk's mesh is the one watched.
  fake.transform().SetPosition({30.5f, 18.5f, 29.5f});
  box.size = {1, 1, 1};
  auto mesh = MeshOf(1, 1, 1);
  rig.Aim({30.5f, 21.0f, 29.5f}, SandboxRig::kDown);
  rig.Click({0});
  EXPECT_TRUE(rig.engine.log.Contains("NotAChunk"));
  EXPECT_EQ(MeshOf(1, 1, 1), mesh);
}

// ---- hotbar ---------------------------------------------------------------------

TEST_F(PlayerIOTest, ScrollWrapsBothWaysAndNumberKeysSelect) {
  // Turns the wheel for a single frame. A positive value moves one slot up and a negative one
  // down, wrapping among slots 0 to 8.
  auto scroll = [&](float v) {
    rig.engine.input.SetAxis("Mouse ScrollWheel", v);
    rig.engine.Step(SandboxRig::kDt);
  };
  rig.io->currentSlot = 8;
  scroll(0.1f);
  EXPECT_EQ(rig.io->currentSlot, 0);
  scroll(-0.1f);
  EXPECT_EQ(rig.io->currentSlot, 8);
  scroll(-0.1f);
  EXPECT_EQ(rig.io->currentSlot, 7);
  rig.engine.Step(SandboxRig::kDt);  // the wheel axis resets every frame
  EXPECT_EQ(rig.io->currentSlot, 7);
  // Number keys count from 1 and slots from 0, so Alpha3 selects slot 2.
  rig.Tap(KeyCode::Alpha3);
  EXPECT_EQ(rig.io->currentSlot, 2);
  rig.Tap(KeyCode::Alpha9);
  EXPECT_EQ(rig.io->currentSlot, 8);
  // The hotbar runs while paused too.
  rig.menu->paused = true;
  scroll(0.1f);
  EXPECT_EQ(rig.io->currentSlot, 0);
}

TEST_F(PlayerIOTest, IconsAndSelectionFrameFollowTheHotbar) {
  // The frame goes to the chosen slot of the scene's hotbar (slots 64 apart,
  // the fifth in the middle) and keeps its height.
  rig.io->indicator->localPosition.y = -30.0f;
  rig.io->currentSlot = 4;
  rig.io->hotbarBlocks[0] = 7;
  rig.engine.Step(SandboxRig::kDt);
  EXPECT_EQ(rig.io->hotbarBlockSprites[0]->sprite->name, "icon7");
  EXPECT_EQ(rig.io->hotbarBlockSprites[8]->sprite->name, "icon2");
  // The frame's x is (slot - 4) * 64: 0 for slot 4 and -256 for slot 0. Only x follows the slot,
  // so the y of -30 set above must survive.
  EXPECT_EQ(rig.io->indicator->localPosition, (Vector3{0.0f, -30.0f, 0.0f}));
  rig.io->currentSlot = 0;
  rig.engine.Step(SandboxRig::kDt);
  EXPECT_EQ(rig.io->indicator->localPosition, (Vector3{-256.0f, -30.0f, 0.0f}));
}

TEST_F(PlayerIOTest, SetHotbarBlockAndQueries) {
  rig.io->hotbarBlocks = {5, 13, 14, 15, 5, 23, 24, 1, 2};
  EXPECT_TRUE(rig.io->HotbarContainsBlock(24));
  EXPECT_FALSE(rig.io->HotbarContainsBlock(3));
  EXPECT_EQ(rig.io->GetHotbarSlotWith(5), 0) << "first from slot 0 up";
  EXPECT_EQ(rig.io->GetHotbarSlotWith(3), -1);
  rig.io->currentSlot = 6;
  rig.io->SetHotbarBlock(2);
  // 2 is already in slot 8, so the call only moves the selection; slot 6, current until then, must
  // keep its 24. At the end 33 is in no slot, so it is written into the current slot 3.
  EXPECT_EQ(rig.io->currentSlot, 8);
  EXPECT_EQ(rig.io->hotbarBlocks[6], 24);
  rig.io->SetHotbarBlock(0);  // taken as soil, which slot 7 holds
  EXPECT_EQ(rig.io->currentSlot, 7);
  rig.io->currentSlot = 3;
  rig.io->SetHotbarBlock(33);
  EXPECT_EQ(rig.io->hotbarBlocks[3], 33);
}

// ---- inventory panel and pointer --------------------------------------------------

TEST_F(PlayerIOTest, EKeyTogglesTheInventoryAlsoWhilePaused) {
  rig.Tap(KeyCode::Escape);
  ASSERT_TRUE(rig.menu->paused);
  // Switched off by hand after the pause, so that the final check can pass only if closing the
  // panel turns the controls back on.
  rig.motor->controlsEnabled = false;
  rig.Tap(KeyCode::E);
  EXPECT_TRUE(rig.io->inventory->activeSelf());
  rig.Tap(KeyCode::E);
  EXPECT_FALSE(rig.io->inventory->activeSelf());
  EXPECT_TRUE(rig.motor->controlsEnabled);
}

// Covers three ways for the panel to go away: the method, deactivating it directly, and destroying
// it. The controls are switched off again before each one, since the previous way has just
// restored them.
TEST_F(PlayerIOTest, HidingTheInventoryAnyWayHandsControlBack) {
  rig.io->inventory->SetActive(true);
  rig.motor->controlsEnabled = false;
  rig.io->CloseInventory();
  EXPECT_FALSE(rig.io->inventory->activeSelf());
  EXPECT_TRUE(rig.motor->controlsEnabled);

  rig.io->inventory->SetActive(true);
  rig.motor->controlsEnabled = false;
  rig.io->inventory->SetActive(false);  // FixBug on the panel
  EXPECT_TRUE(rig.motor->controlsEnabled);

  rig.io->inventory->SetActive(true);
  rig.motor->controlsEnabled = false;
  rig.engine.Destroy(*rig.io->inventory);
  // The destroy is checked after a further frame, once the engine has had the chance to carry it
  // out.
  rig.engine.Step(SandboxRig::kDt);
  EXPECT_TRUE(rig.motor->controlsEnabled);
}

TEST_F(PlayerIOTest, ReleasingEscapeRelocksThePointerAfterATenthOfASecond) {
  rig.motor->SetEnabled(false);  // keep the per-frame pointer rule out of it
  InputState& in = rig.engine.input;
  in.cursorVisible = true;
  in.cursorLockState = CursorLockMode::None;
  in.SetKey(KeyCode::Escape, true);
  rig.engine.Step(SandboxRig::kDt);
  in.SetKey(KeyCode::Escape, false);
  rig.engine.Step(SandboxRig::kDt);  // released: scheduled 0.1 s ahead
  // The two runs bracket the 0.1 s delay: 0.06 s is still short of it and 0.12 s is past it.
  rig.engine.RunFor(0.06, SandboxRig::kDt);
  EXPECT_TRUE(in.cursorVisible);
  rig.engine.RunFor(0.06, SandboxRig::kDt);
  EXPECT_FALSE(in.cursorVisible);
  EXPECT_EQ(in.cursorLockState, CursorLockMode::Locked);
}

// Uses a bare engine instead of the rig, so the component finds no world. A positive scroll would
// otherwise move the selection from slot 0 to 1; staying at 0 shows that the update does nothing
// without a world.
TEST(PlayerIOWithoutWorldTest, DoesNothing) {
  Engine engine;
  GameObject& p = engine.CreateObject("Player");
  auto& io = p.AddComponent<PlayerIO>();
  io.hotbarBlocks = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  engine.input.SetAxis("Mouse ScrollWheel", 1.0f);
  engine.Step(0.02f);
  EXPECT_FALSE(io.world);
  EXPECT_EQ(io.currentSlot, 0);
}

}  // namespace
}  // namespace bh
