// The sandbox and a campaign level played with a scripted gamepad and with
// scripted fingers on the touch controls, through the game loop and the
// input script as the executable runs them (without a window).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "ShiftedScript.h"
#include "content/BuildList.h"
#include "content/behaviours/LevelMotor.h"
#include "content/behaviours/MapKeys.h"
#include "content/behaviours/MenuKeys.h"
#include "content/behaviours/TouchControls.h"
#include "content/scenes/SandboxScene.h"
#include "flow/Collide.h"
#include "flow/SceneLoader.h"
#include "platform/backends/sdl/GameLoop.h"
#include "platform/physics/Physics.h"
#include "player/PauseMenu.h"
#include "player/PlayerController.h"
#include "player/PlayerIO.h"
#include "support/TestSupport.h"
#include "world/World.h"

namespace bh {
namespace {

// Touch points on the default 1280 x 720 screen (canvas scale 0.72), where
// the scenes put their controls.
const Vector2 kStick{166, 180};       // the stick's rest
constexpr float kStickReach = 90;     // its radius
const Vector2 kLook{900, 420};        // anywhere on the right half clear of buttons
const Vector2 kDig{1006, 180};        // sandbox
const Vector2 kPause{1226, 666};      // sandbox, top right
const Vector2 kLevelJump{1158, 137};  // level

class PadAndTouchPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetDataPath(dir.path());
    // The game's scenes, with a small sandbox: quick under the sanitizers.
    engine.SetBuildList(content::GameBuildList({4, 4, 3.0f}));
  }

  // Runs `seconds` of frames through the loop with these script lines, their
  // times counted from now; `eachFrame` looks at the game after every frame.
  void Play(const std::string& lines, double seconds, const std::function<void()>& eachFrame = {}) {
    script = sdl::InputScript::Parse(test::ShiftedScript(lines, engine.time()), engine.log);
    sdl::LoopOptions options;
    options.script = &script;
    const double end = engine.time() + seconds;
    while (engine.time() < end) {
      loop.Frame(1.0f / 60, options);
      if (eachFrame) eachFrame();
    }
  }

  World& StartWorld() {
    engine.LoadSceneNow("World");
    World* w = World::currentWorld.get();
    EXPECT_NE(w, nullptr);
    EXPECT_TRUE(test::RunUntil(
        engine, [&] { return w->worldInitialized; }, 15.0))
        << "the world never started";
    Play("", 0.5);  // on the ground
    return *w;
  }
  GameObject& Player() { return *engine.FindWithTag("Player"); }
  Vector3 Position() { return Player().transform().position(); }
  float Yaw() { return Player().transform().eulerAngles().y; }
  static float Turned(float from, float to) { return std::fabs(std::remainder(to - from, 360.0f)); }
  static float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
  // Solid blocks in the whole (small) world.
  static int Solid(const World& w) {
    int n = 0;
    for (int x = 0; x < w.worldBlockWidth(); ++x)
      for (int y = 0; y < w.worldBlockHeight(); ++y)
        for (int z = 0; z <= w.worldBlockWidth(); ++z) n += w.GetBlock(x, y, z) != 0;
    return n;
  }
  static std::string At(const Vector2& p) {
    std::ostringstream s;
    s << p.x << " " << p.y;
    return s.str();
  }

  test::TempDir dir;
  Engine engine;
  sdl::GameLoop loop{engine, nullptr};
  sdl::InputScript script;
};

TEST_F(PadAndTouchPlayTest, AGamepadWalksLooksJumpsDigsAndPausesInTheSandbox) {
  World& w = StartWorld();
  auto* motor = Player().GetComponent<PlayerController>();
  auto* io = Player().GetComponent<PlayerIO>();
  const Vector3 start = Position();
  const float yaw = Yaw();
  // The rise above the lowest point so far, so a walk down a slope does not
  // hide the jump.
  float lowest = start.y, rise = 0.0f;
  Play(
      "0 pad axis LeftY 1\n"
      "0 pad axis RightX 1\n"
      "0.3 pad axis RightX 0\n"
      "0.4 pad button A down\n"
      "0.5 pad button A up\n"
      "1.2 pad axis LeftY 0\n",
      1.6, [&] {
        lowest = std::min(lowest, Position().y);
        rise = std::max(rise, Position().y - lowest);
      });
  EXPECT_EQ(engine.input.lastDevice, InputDevice::Gamepad);
  EXPECT_GT(Flat(start, Position()), 2.0f) << "the left stick walks";
  EXPECT_GT(Turned(yaw, Yaw()), 20.0f) << "the right stick turns";
  EXPECT_GT(rise, 0.8f) << "A jumps";

  // Look down with the right stick, then pull the right trigger: a block goes.
  Play("0 pad axis RightY -1\n0.8 pad axis RightY 0\n", 1.0);
  EXPECT_GT(motor->angle, 60.0f) << "pulling the stick back looks down";
  const int before = Solid(w);
  Play("0 pad axis TriggerRight 1\n0.1 pad axis TriggerRight 0\n", 0.3);
  EXPECT_LT(Solid(w), before) << "the right trigger digs";

  // A bumper steps the hotbar; Start pauses and B closes the menu.
  const int slot = io->currentSlot;
  Play("0 pad button RightShoulder down\n0.05 pad button RightShoulder up\n", 0.2);
  EXPECT_EQ(io->currentSlot, (slot + 1) % 9);
  Play("0 pad button Start down\n0.1 pad button Start up\n", 0.3);
  ASSERT_NE(PauseMenu::pauseMenu.get(), nullptr);
  EXPECT_TRUE(PauseMenu::pauseMenu->paused);
  Play("0 pad button B down\n0.1 pad button B up\n", 0.3);
  EXPECT_FALSE(PauseMenu::pauseMenu->paused);
  // The d-pad and A work the menu: Resume is lit as it opens, down and up
  // again come back to it.
  Play(
      "0 pad button Start down\n0.1 pad button Start up\n"
      "0.3 pad button DpadDown down\n0.35 pad button DpadDown up\n"
      "0.4 pad button DpadUp down\n0.45 pad button DpadUp up\n"
      "0.5 pad button A down\n0.55 pad button A up\n",
      0.8);
  EXPECT_FALSE(PauseMenu::pauseMenu->paused) << "Resume pressed with A";

  // Back opens the inventory; the d-pad walks its grid and A takes a block.
  Play("0 pad button Back down\n0.1 pad button Back up\n", 0.3);
  ASSERT_TRUE(io->InventoryShown()) << "Back opens the inventory";
  Play(
      "0 pad button DpadRight down\n0.05 pad button DpadRight up\n"
      "0.1 pad button DpadRight down\n0.15 pad button DpadRight up\n"
      "0.2 pad button DpadDown down\n0.25 pad button DpadDown up\n"
      "0.4 pad button A down\n0.45 pad button A up\n",
      0.6);
  auto* keys = io->inventory->GetComponent<content::MenuKeys>();
  ASSERT_NE(keys, nullptr);
  ASSERT_EQ(keys->focus, 12) << "from the first block lit at opening: the third of the second row";
  const std::string name = keys->buttons[12]->gameObject().name;
  EXPECT_EQ(io->hotbarBlocks[size_t(io->currentSlot)], std::stoi(name.substr(5))) << name;
}

TEST_F(PadAndTouchPlayTest, FingersMoveLookAndDigAtOnceInTheSandbox) {
  World& w = StartWorld();
  auto* motor = Player().GetComponent<PlayerController>();
  auto* touch = engine.FindObjectOfType<content::TouchControls>();
  ASSERT_NE(touch, nullptr);
  EXPECT_FALSE(touch->shown()) << "no touch yet: no controls";
  const Vector3 start = Position();
  const float yaw = Yaw();
  const int before = Solid(w);
  // Thumb on the stick pushed ahead, a finger dragging down and to the right
  // on the look side, and a tap on dig while both are held.
  std::ostringstream s;
  s << "0 touch 1 down " << At(kStick) << "\n"
    << "0.05 touch 1 move " << At(kStick + Vector2{0, kStickReach}) << "\n"
    << "0.1 touch 2 down " << At(kLook) << "\n";
  for (int i = 1; i <= 20; ++i)
    s << 0.1 + 0.03 * i << " touch 2 move " << At(kLook + Vector2{8.0f * i, -14.0f * i}) << "\n";
  s << "0.8 touch 3 down " << At(kDig) << "\n"
    << "0.85 touch 3 up " << At(kDig) << "\n"
    << "1.2 touch 1 up " << At(kStick + Vector2{0, kStickReach}) << "\n"
    << "1.2 touch 2 up " << At(kLook + Vector2{160, -280}) << "\n";
  bool allHeld = false;
  Play(s.str(), 1.5, [&] {
    const TouchReadout& r = engine.input.touchReadout;
    if (r.stickHeld && r.lookHeld && !r.buttonsHeld.empty() && r.buttonsHeld[1]) allHeld = true;
  });
  EXPECT_TRUE(touch->shown());
  EXPECT_TRUE(allHeld) << "the stick, the look drag and the dig button held together";
  EXPECT_GT(Flat(start, Position()), 2.0f) << "the stick walks";
  EXPECT_GT(Turned(yaw, Yaw()), 10.0f) << "the drag turns";
  EXPECT_GT(motor->angle, 15.0f) << "the downward drag tilts the view down";
  EXPECT_LT(Solid(w), before) << "the dig button digs";

  // The pause button pauses; the controls go while the menu is up and come
  // back with the next touch after it closes.
  Play("0 touch 4 down " + At(kPause) + "\n0.1 touch 4 up " + At(kPause) + "\n", 0.3);
  ASSERT_NE(PauseMenu::pauseMenu.get(), nullptr);
  EXPECT_TRUE(PauseMenu::pauseMenu->paused);
  EXPECT_FALSE(touch->shown());
  Play("0 key Escape down\n0.05 key Escape up\n", 0.2);
  EXPECT_FALSE(PauseMenu::pauseMenu->paused);
  EXPECT_FALSE(touch->shown()) << "a key press hides the controls";
}

TEST_F(PadAndTouchPlayTest, TheLevelMovesByPadAndIsWonByTouch) {
  engine.LoadSceneNow("LV1");
  engine.Step(1.0f / 60);
  ASSERT_NE(engine.FindWithTag("Player"), nullptr);
  const Vector3 start = Position();
  Play("0 pad axis LeftY 1\n0.5 pad axis LeftY 0\n0.5 pad axis LeftX -1\n0.8 pad axis LeftX 0\n", 1.0);
  EXPECT_GT(Position().z, start.z + 1.5f) << "the left stick walks ahead";
  EXPECT_LT(Position().x, start.x - 0.5f) << "and to the side";

  // Once the give-up button shows, the d-pad and A still walk and jump; on
  // the game-over panel they choose and press.
  Play("", 5.5);
  ASSERT_TRUE(engine.Find("GiveUp")) << "the way out shows after a while";
  Play("0 pad button DpadDown down\n0.1 pad button DpadDown up\n0.2 pad button A down\n0.3 pad button A up\n", 0.6);
  EXPECT_EQ(engine.activeSceneName(), "LV1");
  EXPECT_FALSE(test::RunUntil(
      engine, [&] { return engine.activeSceneName() == "GameOver"; }, 0.5))
      << "A while walking gave up the level";
  GameObject* before = engine.FindWithTag("Player");
  auto* collide = before->GetComponent<Collide>();
  ASSERT_TRUE(collide && collide->GameoverPanel);
  collide->GameoverPanel->gameObject().SetActive(true);  // as a fall into a pit shows it
  Play("0 pad button DpadDown down\n0.1 pad button DpadDown up\n0.2 pad button A down\n0.3 pad button A up\n", 0.6);
  EXPECT_NE(engine.FindWithTag("Player"), before) << "Retry reloads the level";

  // The first stretch by touch: the stick held ahead, jumping wherever the
  // floor ends, until the level is won (or the character reaches well along).
  engine.LoadSceneNow("LV1");
  engine.Step(1.0f / 60);
  const float startZ = Position().z;
  float furthest = startZ;
  bool jumping = false;
  Play("0 touch 1 down " + At(kStick) + "\n0.05 touch 1 move " + At(kStick + Vector2{0, kStickReach}) + "\n", 0.1);
  for (int frame = 0; frame < 60 * 20 && furthest < startZ + 8.0f; ++frame) {
    GameObject* player = engine.FindWithTag("Player");
    if (!player) break;  // the door cleared the scene
    auto* motor = player->GetComponent<content::LevelMotor>();
    ASSERT_FALSE(motor->Resting()) << "fell at z " << player->transform().position().z;
    Vector3 p = player->transform().position();
    furthest = std::max(furthest, p.z);
    RaycastHit hit;
    bool edge = motor->grounded && !Physics::Raycast(p + Vector3{0, 0, 0.9f}, Vector3::down(), hit, 2.5f);
    std::string line;
    if (edge && !jumping) line = "0 touch 2 down " + At(kLevelJump) + "\n";
    if (!edge && jumping) line = "0 touch 2 up " + At(kLevelJump) + "\n";
    jumping = edge;
    Play(line, 1.0 / 60);
    if (engine.activeSceneName() == "Win") break;
  }
  // The course may change; its first stretch is eight blocks ahead.
  EXPECT_TRUE(furthest > startZ + 8.0f || test::RunUntil(
                                              engine, [&] { return engine.activeSceneName() == "Win"; }, 0.5))
      << "reached z " << furthest;
}

TEST_F(PadAndTouchPlayTest, TheLevelMapIsChosenWithTheDpadAndOpenedWithA) {
  engine.prefs().SetInt("isFinished1", 1);  // LV1 and LV2 open
  engine.LoadSceneNow("SelectLevel");
  engine.Step(1.0f / 60);
  auto* keys = engine.FindObjectOfType<content::MapKeys>();
  ASSERT_NE(keys, nullptr);
  // Right from the newest open level stays there; left goes to the first.
  Play("0 pad button DpadRight down\n0.05 pad button DpadRight up\n", 0.1);
  EXPECT_EQ(keys->chosen, 1);
  EXPECT_EQ(keys->map->levelList[1].LevelObject->color, keys->chosenColor) << "the chosen icon is tinted";
  Play(
      "0 pad button DpadLeft down\n0.05 pad button DpadLeft up\n0.1 pad button DpadLeft down\n"
      "0.15 pad button DpadLeft up\n",
      0.2);
  EXPECT_EQ(keys->chosen, 0);
  EXPECT_EQ(keys->map->levelList[1].LevelObject->color, Color::white()) << "the tint moves along";
  Play("0 pad button A down\n0.05 pad button A up\n", 0.1);
  EXPECT_TRUE(test::RunUntil(
      engine, [&] { return engine.activeSceneName() == "LV1"; }, 0.5));
}

TEST_F(PadAndTouchPlayTest, ThePadContinuesTheCampaignFromTheHome) {
  engine.LoadSceneNow("MyHome");
  engine.Step(1.0f / 60);
  // Continue is lit as the home opens; A opens the continue screen and does
  // not start it; the next A does.
  Play("0.1 pad button A down\n0.15 pad button A up\n", 0.3);
  auto* loader = engine.FindObjectOfType<SceneLoader>();
  ASSERT_NE(loader, nullptr) << "the continue screen is up";
  EXPECT_FALSE(loader->loadScene);
  Play("0 pad button A down\n0.05 pad button A up\n", 0.1);
  EXPECT_TRUE(loader->loadScene);
  EXPECT_EQ(loader->loadingText->text, "Loading...");
}

// Three taps of a key 5 ms apart, all inside one frame, are three steps of a
// menu's highlight, through the real input path (SDL's events as a script
// replays them). The per-frame "pressed this frame" still sees one.
TEST_F(PadAndTouchPlayTest, KeyPressesCloserThanAFrameAllCountInMenus) {
  engine.LoadSceneNow("MyHome");
  Play("", 0.1);
  auto* keys = engine.FindObjectOfType<content::MenuKeys>();
  ASSERT_NE(keys, nullptr);
  ASSERT_EQ(keys->focus, 0);
  int downsSeen = 0;
  Play(
      "0.050 key DownArrow down\n0.052 key DownArrow up\n"
      "0.055 key DownArrow down\n0.057 key DownArrow up\n"
      "0.060 key DownArrow down\n0.062 key DownArrow up\n",
      0.2, [&] { downsSeen += engine.input.GetKeyDown(KeyCode::DownArrow) ? 1 : 0; });
  EXPECT_EQ(keys->focus, 3);
  EXPECT_EQ(downsSeen, 1) << "the frame's own query is unchanged";
  // The pad's d-pad the same way.
  Play(
      "0.050 pad button DpadUp down\n0.052 pad button DpadUp up\n"
      "0.055 pad button DpadUp down\n0.057 pad button DpadUp up\n",
      0.2);
  EXPECT_EQ(keys->focus, 1);
}

}  // namespace
}  // namespace bh
