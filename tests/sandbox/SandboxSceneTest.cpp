#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "content/behaviours/BlockNames.h"
#include "content/scenes/SandboxScene.h"
#include "platform/engine/Components.h"
#include "platform/physics/Physics.h"
#include "platform/services/SettingsService.h"
#include "player/AddReticule.h"
#include "player/PauseMenu.h"
#include "player/PlayerController.h"
#include "player/PlayerIO.h"
#include "support/TestSupport.h"
#include "world/World.h"
#include "world/save/WorldSaveFile.h"

namespace bh {
namespace {

// A small world keeps the scene quick under the sanitizers; the layout and
// wiring are the game's own.
class SandboxSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetDataPath(dir.path());
    engine.SetBuildList(
        {{"Title", [](Engine&) {}}, {"Loading", [](Engine&) {}}, {"World", content::SandboxSceneOfSize({4, 4, 3.0f})}});
  }

  World& StartWorld() {
    engine.LoadSceneNow("World");
    World* w = World::currentWorld.get();
    EXPECT_NE(w, nullptr);
    EXPECT_TRUE(test::RunUntil(
        engine, [&] { return w->worldInitialized; }, 15.0))
        << "the world never started";
    return *w;
  }
  GameObject& Player() { return *engine.FindWithTag("Player"); }

  test::TempDir dir;
  Engine engine;
};

TEST_F(SandboxSceneTest, WorldStartsAndSetsThePlayerOnTheGround) {
  World& w = StartWorld();
  EXPECT_FALSE(w.worldIsFromSaveFile);
  EXPECT_EQ(engine.Find("LoadingScreen"), nullptr) << "the loading screen stays up";
  auto* motor = Player().GetComponent<PlayerController>();
  ASSERT_NE(motor, nullptr);
  EXPECT_TRUE(motor->enabled());
  engine.RunFor(1.0);
  auto* body = Player().GetComponent<CharacterController>();
  EXPECT_TRUE(body->isGrounded()) << "player at y=" << Player().transform().position().y;
  // Standing: the block under the feet is solid.
  Vector3 p = Player().transform().position();
  EXPECT_NE(w.GetBlock(int(std::floor(p.x)), int(std::floor(p.y - 0.6f)), int(std::floor(p.z)) + 1), 0);
  EXPECT_TRUE(engine.Find("Inventory") == nullptr) << "inventory starts hidden";
  // The only error a fresh desktop start may log is the ad switch having no
  // service host configured.
  for (const LogLine& l : engine.log.lines()) {
    if (l.level == LogLevel::Error) {
      EXPECT_NE(l.text.find("switch"), std::string::npos) << l.text;
    }
  }
}

// The sky follows the graphics mode (clouds only outside Fast), the fog all
// but hides what lies at the streaming distance, and leaving the sandbox
// gives the next scene the sky it had.
TEST_F(SandboxSceneTest, SkyFollowsTheModeAndFogHidesTheStreamingEdge) {
  GetRenderSettings() = RenderSettings{};
  World& w = StartWorld();
  const RenderSettings& rs = GetRenderSettings();
  EXPECT_TRUE(rs.skyGradient);
  EXPECT_TRUE(rs.sunDisc);
  ASSERT_EQ(w.gMode, GraphicsMode::Fancy);
  EXPECT_TRUE(rs.clouds);
  const float edge = w.viewDistance * 16.0f;
  const auto seen = [&](float d) { return std::exp(-std::pow(rs.fogDensity * d, 2.0f)); };
  EXPECT_LT(seen(edge), 0.35f) << "density " << rs.fogDensity;
  EXPECT_LE(seen(edge + 16.0f), 0.1001f) << "the last streamed chunks all but gone";
  EXPECT_GT(seen(8.0f), 0.9f) << "what is near stays clear";
  const Color horizon = Camera::main()->backgroundColor;
  EXPECT_EQ(rs.fogColor.r, horizon.r);
  EXPECT_EQ(rs.fogColor.b, horizon.b);
  w.gMode = GraphicsMode::Fast;
  engine.Step(0.02f);
  EXPECT_FALSE(rs.clouds) << "Fast keeps a plain sky";
  EXPECT_TRUE(rs.skyGradient);
  engine.LoadSceneNow("Title");
  EXPECT_FALSE(GetRenderSettings().skyGradient);
  EXPECT_FALSE(GetRenderSettings().clouds);
}

TEST_F(SandboxSceneTest, DigThenQuitKeepsTheChangeInTheSaveFile) {
  World& w = StartWorld();
  engine.RunFor(0.5);
  // Look straight down and dig the block under the feet.
  engine.input.SetAxis("Mouse Y", -20.0f);
  engine.Step(0.02f);
  engine.input.SetAxis("Mouse Y", 0.0f);
  engine.RunFor(0.2);
  Vector3 p = Player().transform().position();
  Vector3Int below{int(std::floor(p.x)), int(std::floor(p.y - 0.6f)), int(std::floor(p.z)) + 1};
  uint8_t before = w.GetBlock(below.x, below.y, below.z);
  ASSERT_NE(before, 0);
  engine.input.SetMouseButton(0, true);
  engine.Step(1.0f / 60);
  engine.input.SetMouseButton(0, false);
  engine.Step(1.0f / 60);
  EXPECT_EQ(w.GetBlock(below.x, below.y, below.z), before == 4 ? 4 : 0);

  engine.Quit();
  auto loaded = save::LoadWorldFile(dir.path() / "general.data", {});
  ASSERT_EQ(loaded.status, save::LoadStatus::Loaded) << loaded.error;
  ASSERT_TRUE(loaded.data->map.has_value());
  const auto& m = *loaded.data->map;
  size_t at = (size_t(below.x) * m.y + below.y) * m.z + below.z;
  EXPECT_EQ(m.blocks[at], before == 4 ? 4 : 0);
  EXPECT_EQ(loaded.data->hotbar, (std::vector<uint8_t>{5, 13, 14, 15, 5, 23, 24, 1, 2}));
}

TEST_F(SandboxSceneTest, ABlockIsNotPlacedInsideThePlayer) {
  World& w = StartWorld();
  engine.RunFor(0.5);
  engine.input.SetAxis("Mouse Y", -20.0f);  // straight down: the front cell is the player's own
  engine.Step(0.02f);
  engine.input.SetAxis("Mouse Y", 0.0f);
  engine.RunFor(0.2);
  Vector3 p = Player().transform().position();
  Vector3Int feet{int(std::floor(p.x)), int(std::floor(p.y - 0.4f)), int(std::floor(p.z)) + 1};
  ASSERT_EQ(w.GetBlock(feet.x, feet.y, feet.z), 0);
  auto* io = Player().GetComponent<PlayerIO>();
  ASSERT_NE(io->retAdd, nullptr);
  EXPECT_TRUE(io->retAdd->GetComponent<AddReticule>()->touchingPlayer);
  engine.input.SetMouseButton(1, true);
  engine.Step(1.0f / 60);
  engine.input.SetMouseButton(1, false);
  engine.Step(1.0f / 60);
  EXPECT_EQ(w.GetBlock(feet.x, feet.y, feet.z), 0) << "placed into the player's feet";
  EXPECT_EQ(w.GetBlock(feet.x, feet.y + 1, feet.z), 0);
}

TEST_F(SandboxSceneTest, EscapeOpensThePauseMenuOnceTheWorldRuns) {
  StartWorld();
  PauseMenu* pm = PauseMenu::pauseMenu.get();
  ASSERT_NE(pm, nullptr);
  engine.input.SetKey(KeyCode::Escape, true);
  engine.Step(1.0f / 60);
  engine.input.SetKey(KeyCode::Escape, false);
  engine.Step(1.0f / 60);
  EXPECT_TRUE(pm->paused);
  ASSERT_NE(engine.Find("PauseMenu"), nullptr);
  EXPECT_NE(engine.Find("Main"), nullptr);
  EXPECT_TRUE(engine.input.cursorVisible);
  pm->ViewOptions();
  engine.Step(1.0f / 60);
  EXPECT_NE(engine.Find("Options"), nullptr);
}

// The pause menu's options panel keeps its three options and gains a way to
// the options screen; Escape closes everything as it always did.
TEST_F(SandboxSceneTest, TheOptionsScreenGoesBackOneStepAndThePauseMenusEscapeClosesAll) {
  StartWorld();
  PauseMenu* pm = PauseMenu::pauseMenu.get();
  auto tap = [&](KeyCode k) {
    engine.input.SetKey(k, true);
    engine.Step(1.0f / 60);
    engine.input.SetKey(k, false);
    engine.Step(1.0f / 60);
  };
  tap(KeyCode::Escape);
  ASSERT_TRUE(pm->paused);
  pm->ViewOptions();
  engine.Step(1.0f / 60);
  for (const char* name : {"Music", "Graphics", "InvertMouse", "MoreOptions", "Back"})
    EXPECT_NE(engine.Find(name), nullptr) << name;
  EXPECT_LT(engine.Find("Back")->GetComponent<RectTransform>()->ScreenRect().y,
            engine.Find("MoreOptions")->GetComponent<RectTransform>()->ScreenRect().y)
      << "the way out is the last button";
  engine.Find("MoreOptions")->GetComponent<Button>()->Click();
  engine.Step(1.0f / 60);
  EXPECT_NE(engine.Find("OptionsScreen"), nullptr);
  EXPECT_EQ(engine.Find("Options"), nullptr) << "the screen takes the options panel's place";
  EXPECT_TRUE(pm->paused);

  // Escape on the screen the game adds goes back one step, to the panel it
  // came from; the pause menu's own Escape then closes every panel.
  tap(KeyCode::Escape);
  EXPECT_TRUE(pm->paused);
  EXPECT_EQ(engine.Find("OptionsScreen"), nullptr);
  EXPECT_NE(engine.Find("Options"), nullptr);
  tap(KeyCode::Escape);
  EXPECT_FALSE(pm->paused);
  EXPECT_EQ(engine.Find("PauseMenu"), nullptr);
  tap(KeyCode::Escape);
  EXPECT_TRUE(pm->paused);
  EXPECT_NE(engine.Find("Main"), nullptr);
  EXPECT_EQ(engine.Find("OptionsScreen"), nullptr) << "the next pause opens on the main panel";
  EXPECT_EQ(engine.Find("Options"), nullptr);
}

// The options that shape the view follow the settings while the world runs.
TEST_F(SandboxSceneTest, FieldOfViewAndTheFrameRateReadOutFollowTheSettings) {
  StartWorld();
  Camera* cam = engine.Find("Main Camera")->GetComponent<Camera>();
  Text* fps = engine.Find("FPS")->GetComponent<Text>();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 70.0f);
  EXPECT_TRUE(fps->enabled);
  auto& settings = SettingsService::Writable(engine);
  ASSERT_EQ(settings.Change(setting::kFieldOfView, "95"), "");
  ASSERT_EQ(settings.Change(setting::kShowFps, "off"), "");
  engine.Step(1.0f / 60);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 95.0f);
  EXPECT_FALSE(fps->enabled);
}

// The frame is moved through its transform; what is laid out (and so drawn
// and hit) has to follow, for number keys and the wheel alike.
TEST_F(SandboxSceneTest, SelectionFrameIsLaidOutOverTheChosenSlot) {
  engine.LoadSceneNow("World");  // the hotbar runs from the first frame, before the terrain
  engine.Step(1.0f / 60);
  auto centreX = [&](const std::string& name) {
    GameObject* o = engine.Find(name);
    EXPECT_NE(o, nullptr) << name;
    auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    EXPECT_NE(rt, nullptr) << name;
    if (!rt) return -1.0f;
    Rect r = rt->ScreenRect();
    return r.x + r.width * 0.5f;
  };
  auto* io = Player().GetComponent<PlayerIO>();
  ASSERT_NE(io, nullptr);
  EXPECT_NEAR(centreX("Selection"), centreX("Slot1"), 0.01f);

  engine.input.SetKey(KeyCode::Alpha5, true);
  engine.Step(1.0f / 60);
  engine.input.SetKey(KeyCode::Alpha5, false);
  engine.Step(1.0f / 60);
  EXPECT_EQ(io->currentSlot, 4);
  EXPECT_NEAR(centreX("Selection"), centreX("Slot5"), 0.01f);

  engine.input.SetAxis("Mouse ScrollWheel", -0.1f);
  engine.Step(1.0f / 60);
  engine.input.SetAxis("Mouse ScrollWheel", 0.0f);
  engine.Step(1.0f / 60);
  EXPECT_EQ(io->currentSlot, 3);
  EXPECT_NEAR(centreX("Selection"), centreX("Slot4"), 0.01f);
}

// The selected slot is framed around its icon, never covered by a tint, and
// the block's name shows when it is chosen or pointed at.
TEST_F(SandboxSceneTest, HotbarAndInventoryNameTheChosenBlockAndLeaveItsColours) {
  engine.screen.width = 1280;
  engine.screen.height = 720;
  engine.LoadSceneNow("World");
  engine.Step(1.0f / 60);
  auto* io = Player().GetComponent<PlayerIO>();
  Text* name = engine.Find("HotbarName")->GetComponent<Text>();
  // Nothing but the four thin sides of the frame is drawn over a slot.
  GameObject* frame = engine.Find("Selection");
  EXPECT_EQ(frame->GetComponent<Image>(), nullptr);
  for (Transform* side : frame->transform().children()) {
    Rect r = side->gameObject().GetComponent<RectTransform>()->ScreenRect();
    EXPECT_LE(std::min(r.width, r.height), 6.0f) << side->gameObject().name;
  }
  EXPECT_EQ(name->text, "") << "no name before the player chooses";

  engine.input.SetKey(KeyCode::Alpha3, true);
  engine.Step(1.0f / 60);
  engine.input.SetKey(KeyCode::Alpha3, false);
  engine.Step(1.0f / 60);
  EXPECT_EQ(name->text, content::BlockName(io->hotbarBlocks[2]));
  EXPECT_NE(name->text, "");
  engine.RunFor(2.5);
  EXPECT_EQ(name->text, "") << "the name fades once chosen";

  // In the inventory, the block under the pointer.
  engine.input.SetKey(KeyCode::E, true);
  engine.Step(1.0f / 60);
  engine.input.SetKey(KeyCode::E, false);
  engine.Step(1.0f / 60);
  ASSERT_NE(engine.Find("Inventory"), nullptr);
  engine.input.cursorLockState = CursorLockMode::None;
  Text* inventoryName = engine.Find("BlockName")->GetComponent<Text>();
  EXPECT_EQ(inventoryName->text, content::BlockName(io->hotbarBlocks[2]));
  Rect cell = engine.Find("Block17")->GetComponent<RectTransform>()->ScreenRect();
  engine.input.SetPointer({cell.x + cell.width / 2, cell.y + cell.height / 2});
  engine.Step(1.0f / 60);
  EXPECT_EQ(inventoryName->text, "Bricks");
}

// The pause menu's help line wraps inside the screen instead of running off
// its sides on windows narrower than 16:9.
TEST_F(SandboxSceneTest, HelpLineStaysInsideTheScreenFromFourThreeToWide) {
  for (Screen size : {Screen{1024, 768}, Screen{1280, 800}, Screen{1280, 720}, Screen{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    engine.screen = size;
    engine.LoadSceneNow("World");
    engine.Step(1.0f / 60);
    RectTransform* help = nullptr;
    for (Text* t : engine.FindObjectsOfType<Text>(true))
      if (t->gameObject().name == "Help") help = t->gameObject().GetComponent<RectTransform>();
    ASSERT_NE(help, nullptr);
    Rect r = help->ScreenRect();
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.width, float(size.width));
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.y + r.height, float(size.height));
  }
}

TEST_F(SandboxSceneTest, SecondStartLoadsTheSavedWorld) {
  std::vector<uint8_t> firstBlocks;
  {
    World& w = StartWorld();
    w.PlaceBlock(10, 40, 10, 17);
    firstBlocks.assign(w.world.data(), w.world.data() + w.world.size());
    engine.Quit();
  }
  Engine second;
  second.SetDataPath(dir.path());
  second.SetBuildList({{"Title", [](Engine&) {}}, {"World", content::SandboxSceneOfSize({4, 4, 3.0f})}});
  second.LoadSceneNow("World");
  World* w = World::currentWorld.get();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->worldIsFromSaveFile);
  EXPECT_TRUE(test::RunUntil(
      second, [&] { return w->worldInitialized; }, 15.0));
  EXPECT_EQ(w->GetBlock(10, 40, 10), 17);
  EXPECT_TRUE(std::equal(firstBlocks.begin(), firstBlocks.end(), w->world.data()));
}

}  // namespace
}  // namespace bh
