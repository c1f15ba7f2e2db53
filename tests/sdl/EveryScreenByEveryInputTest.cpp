// Every screen of the game reached and left with one kind of input alone:
// the keyboard, a gamepad or a finger. One row per way through a screen; each
// row runs three times, once per device, through the game loop and the input
// script as the executable runs them (without a window), and must open the
// row's expected screen. The pad's presses are the keyboard's translated
// (Return is A, Escape is B, the arrows are the d-pad) unless a row names
// its own; the finger taps the row's button where it is drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "ShiftedScript.h"
#include "content/BuildList.h"
#include "content/behaviours/LevelPause.h"
#include "content/behaviours/MapKeys.h"
#include "content/behaviours/OptionsMenu.h"
#include "content/behaviours/WorldListMenu.h"
#include "content/scenes/SandboxScene.h"
#include "flow/Collide.h"
#include "platform/backends/gl/UiEventSystem.h"
#include "platform/backends/sdl/GameLoop.h"
#include "player/PauseMenu.h"
#include "support/Process.h"
#include "support/TestSupport.h"
#include "world/World.h"
#include "world/WorldList.h"

namespace bh {
namespace {

enum class Device { Keyboard, Pad, Touch };

struct Row {
  const char* name;   // the screen and the way taken, as the test's name
  const char* scene;  // loaded to start the row
  // Before the scene loads (progress, saved worlds) and after it (a panel or
  // menu the row starts on, opened as the previous row's way in does).
  std::function<void(Engine&)> before, after;
  std::vector<std::string> keys;  // keyboard keys pressed one after another
  std::vector<std::string> pad;   // pad buttons, when not the keys translated
  std::vector<std::string> taps;  // touch: objects tapped, "Parent/Child" to tell apart
  std::function<bool(Engine&)> reached;
  const char* expected;  // what `reached` looks for, for the message
};

bool Shown(Engine& e, const std::string& name) {
  GameObject* o = e.Find(name);
  return o && o->activeInHierarchy();
}
std::function<bool(Engine&)> InScene(const std::string& scene) {
  return [scene](Engine& e) { return e.activeSceneName() == scene; };
}
std::function<bool(Engine&)> ShownNow(const std::string& name) {
  return [name](Engine& e) { return Shown(e, name); };
}
bool OptionsOpen(Engine& e) {
  for (auto* m : e.FindObjectsOfType<content::OptionsMenu>())
    if (m->isOpen()) return true;
  return false;
}
void OpenOptions(Engine& e) { e.FindObjectsOfType<content::OptionsMenu>().front()->Open(); }
bool Paused(Engine&) { return PauseMenu::pauseMenu && PauseMenu::pauseMenu->paused; }
bool SandboxPlaying(Engine& e) {
  return e.activeSceneName() == "World" && PauseMenu::pauseMenu && !PauseMenu::pauseMenu->paused;
}
void WaitForWorld(Engine& e) {
  test::RunUntil(
      e, [] { return World::currentWorld && World::currentWorld->worldInitialized; }, 15.0);
}
// As the back key leaves it: the main panel up.
void PauseSandbox(Engine& e) {
  WaitForWorld(e);
  PauseMenu& pm = *PauseMenu::pauseMenu;
  pm.mode = 0;
  pm.paused = true;
  pm.menuObj->SetActive(true);
  pm.mainObj->SetActive(true);
}
void OneWorld(Engine& e) {
  std::string error;
  ASSERT_TRUE(worlds::Create(e.dataPath(), "Meadow", 4242, error)) << error;
}
// The world list as it shows: its first frame has read the worlds.
content::WorldListMenu& ListShown(Engine& e) {
  e.Step(1.0f / 60);
  return *e.FindObjectOfType<content::WorldListMenu>();
}
// The world list's worlds, or -1 once the list is gone.
int Worlds(Engine& e) {
  auto* m = e.FindObjectOfType<content::WorldListMenu>();
  return m ? int(m->entries().size()) : -1;
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      // ---- title ------------------------------------------------------------------
      {"TitlePlay", "Title", {}, {}, {"Return"}, {}, {"Play"}, InScene("Loading"), "the loading screen"},
      {"TitleOptions",
       "Title",
       {},
       {},
       {"DownArrow", "DownArrow", "DownArrow", "Return"},
       {},
       {"Options"},
       OptionsOpen,
       "the options screen"},
      {"OptionsBack",
       "Title",
       {},
       OpenOptions,
       {"Escape"},
       {},
       {"Back"},
       [](Engine& e) { return !OptionsOpen(e) && e.activeSceneName() == "Title"; },
       "the title again"},
      // ---- hub ----------------------------------------------------------------------
      {"HomeLevelsFirstTime",
       "MyHome",
       {},
       {},
       {"DownArrow", "Return"},
       {},
       {"Levels"},
       InScene("Story1"),
       "the story"},
      {"HomeUpgradeRoom",
       "MyHome",
       {},
       {},
       {"DownArrow", "DownArrow", "Return"},
       {},
       {"UpgradeRoom"},
       InScene("Shop"),
       "the upgrade room"},
      {"HomeSandbox",
       "MyHome",
       {},
       {},
       {"DownArrow", "DownArrow", "DownArrow", "Return"},
       {},
       {"Sandbox"},
       InScene("Worlds"),
       "the world list"},
      {"HomeTitle",
       "MyHome",
       {},
       {},
       {"DownArrow", "DownArrow", "DownArrow", "DownArrow", "Return"},
       {},
       {"Title"},
       InScene("Title"),
       "the title"},
      // ---- story pages -----------------------------------------------------------------
      // One press is one page, whichever input gave it.
      {"Story1OnePage",
       "Story1",
       {},
       {},
       {"Return"},
       {},
       {"Next"},
       [](Engine& e) { return Shown(e, "Page2") && !Shown(e, "Page3"); },
       "the second page"},
      {"Story1Pages",
       "Story1",
       {},
       {},
       {"Return", "Return", "Return"},
       {},
       {"Next", "Next", "Next"},
       InScene("Story2"),
       "the second story"},
      {"Story2Pages",
       "Story2",
       {},
       {},
       {"Return", "Return"},
       {},
       {"Next", "Next"},
       InScene("SelectLevel"),
       "the level map"},
      // ---- level map ---------------------------------------------------------------------
      // Return opens the newest open level; Tab reaches the way home.
      {"MapLevel", "SelectLevel", {}, {}, {"Return"}, {}, {"LevelIcon1"}, InScene("LV1"), "the first level"},
      {"MapHome", "SelectLevel", {}, {}, {"Tab", "Return"}, {}, {"Back"}, InScene("MyHome"), "the home"},
      // ---- upgrade room -------------------------------------------------------------------
      {"ShopHome", "Shop", {}, {}, {"DownArrow", "DownArrow", "Return"}, {}, {"Home"}, InScene("MyHome"), "the home"},
      // ---- a level, its pause menu and its game-over panel ---------------------------------
      {"LevelPause", "LV1", {}, {}, {"Escape"}, {"Start"}, {"TouchPause"}, ShownNow("PausePanel"), "the pause panel"},
      {"LevelPauseResume",
       "LV1",
       {},
       [](Engine& e) {
         e.Step(1.0f / 60);
         e.FindObjectsOfType<content::LevelPause>().front()->Pause();
       },
       {"Return"},
       {},
       {"PausePanel/Resume"},
       [](Engine& e) { return e.activeSceneName() == "LV1" && !Shown(e, "PausePanel"); },
       "the level again"},
      {"LevelGameOverHome",
       "LV1",
       {},
       [](Engine& e) {
         e.Step(1.0f / 60);
         e.FindWithTag("Player")->GetComponent<Collide>()->GameoverPanel->gameObject().SetActive(true);
       },
       {"DownArrow", "Return"},
       {},
       {"Home"},
       InScene("MyHome"),
       "the home"},
      // ---- results --------------------------------------------------------------------------
      // Collecting goes on through the loading screen.
      {"WinCollect", "Win", {}, {}, {"DownArrow", "Return"}, {}, {"Collect"}, InScene("Loading"), "the loading screen"},
      {"GameOverHome", "GameOver", {}, {}, {"DownArrow", "Return"}, {}, {"Home"}, InScene("MyHome"), "the home"},
      // ---- the sandbox and its pause menus --------------------------------------------------
      {"SandboxPause", "World", {}, WaitForWorld, {"Escape"}, {"Start"}, {"TouchPause"}, Paused, "the pause menu"},
      {"SandboxResume", "World", {}, PauseSandbox, {"Return"}, {}, {"Resume"}, SandboxPlaying, "the world again"},
      {"SandboxOptionsPanel",
       "World",
       {},
       PauseSandbox,
       {"DownArrow", "Return"},
       {},
       {"OptionsButton"},
       ShownNow("MoreOptions"),
       "the options panel"},
      {"SandboxQuit",
       "World",
       {},
       PauseSandbox,
       {"DownArrow", "DownArrow", "DownArrow", "Return"},
       {},
       {"Quit"},
       InScene("Title"),
       "the title"},
      // ---- the world list and its panels ---------------------------------------------------
      {"WorldsBack", "Worlds", {}, {}, {"Escape"}, {}, {"Back"}, InScene("MyHome"), "the home"},
      {"WorldsCreatePanel", "Worlds", {}, {}, {"Return"}, {}, {"Create"}, ShownNow("CreatePanel"), "the create panel"},
      {"CreatePanelCreates",
       "Worlds",
       {},
       [](Engine& e) { ListShown(e).ShowCreate(); },
       {"Return"},
       {},
       {"CreatePanel/DrawName", "ConfirmCreate"},
       [](Engine& e) { return !Shown(e, "CreatePanel") && Worlds(e) == 1; },
       "the list with the new world"},
      {"CreatePanelCancel",
       "Worlds",
       {},
       [](Engine& e) { ListShown(e).ShowCreate(); },
       {"Escape"},
       {},
       {"CancelCreate"},
       [](Engine& e) { return e.activeSceneName() == "Worlds" && !Shown(e, "CreatePanel"); },
       "the list again"},
      {"WorldsPlay", "Worlds", OneWorld, {}, {"Return"}, {}, {"Row1/Play"}, InScene("World"), "the world"},
      {"WorldsRenamePanel",
       "Worlds",
       OneWorld,
       {},
       {"DownArrow", "Return"},
       {},
       {"Row1/Rename"},
       ShownNow("RenamePanel"),
       "the rename panel"},
      {"RenamePanelRenames",
       "Worlds",
       OneWorld,
       [](Engine& e) { ListShown(e).ShowRename(0); },
       // Up from Rename wraps round past the field to Random, down comes back.
       {"UpArrow", "UpArrow", "Return", "DownArrow", "DownArrow", "Return"},
       {},
       {"RenamePanel/DrawName", "ConfirmRename"},
       [](Engine& e) {
         auto* m = e.FindObjectOfType<content::WorldListMenu>();
         return m && !Shown(e, "RenamePanel") && m->entries().size() == 1 && m->entries()[0].name != "Meadow";
       },
       "the list with the world renamed"},
      {"WorldsDeletePanel",
       "Worlds",
       OneWorld,
       {},
       {"DownArrow", "DownArrow", "Return"},
       {},
       {"Row1/Delete"},
       ShownNow("DeletePanel"),
       "the delete panel"},
      {"DeletePanelCancel",
       "Worlds",
       OneWorld,
       [](Engine& e) { ListShown(e).AskDelete(0); },
       {"Return"},
       {},
       {"CancelDelete"},
       [](Engine& e) { return !Shown(e, "DeletePanel") && Worlds(e) == 1; },
       "the list, the world kept"},
      {"DeletePanelDeletes",
       "Worlds",
       OneWorld,
       [](Engine& e) { ListShown(e).AskDelete(0); },
       {"DownArrow", "Return"},
       {},
       {"ConfirmDelete"},
       [](Engine& e) { return !Shown(e, "DeletePanel") && Worlds(e) == 0; },
       "the list, empty"},
  };
  return rows;
}

std::string PadButtonFor(const std::string& key) {
  static const std::map<std::string, std::string> pad = {
      {"Return", "A"},       {"Escape", "B"},           {"DownArrow", "DpadDown"},  {"Tab", "DpadDown"},
      {"UpArrow", "DpadUp"}, {"LeftArrow", "DpadLeft"}, {"RightArrow", "DpadRight"}};
  auto it = pad.find(key);
  return it == pad.end() ? "" : it->second;
}

// Where a finger taps the object named by `path` ("Name" or "Parent/Name",
// the parent any ancestor): a button of that name before any other object,
// a shown one before a hidden one (the touch controls show with the touch
// that lands on them). "LevelIcon1" is the level map's first icon, drawn in
// the world. False when there is none.
bool TapPoint(Engine& e, const std::string& path, Vector2& at) {
  if (path == "LevelIcon1") {
    auto* keys = e.FindObjectOfType<content::MapKeys>();
    if (!keys || !Camera::main()) return false;
    Vector3 p = Camera::main()->WorldToScreenPoint(keys->map->levelList[0].LevelObject->transform().position());
    at = {p.x, p.y};
    return true;
  }
  const size_t slash = path.find('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string within = slash == std::string::npos ? "" : path.substr(0, slash);
  GameObject* best = nullptr;
  int bestRank = -1;
  for (GameObject* o : e.AllObjects()) {
    if (o->name != name || !o->GetComponent<RectTransform>()) continue;
    bool inside = within.empty();
    for (Transform* p = o->transform().parent(); p && !inside; p = p->parent()) inside = p->gameObject().name == within;
    if (!inside) continue;
    const int rank = (o->GetComponent<Button>() ? 2 : 0) + (o->activeInHierarchy() ? 1 : 0);
    if (rank > bestRank) best = o, bestRank = rank;
  }
  if (!best) return false;
  const Rect r = best->GetComponent<RectTransform>()->ScreenRect();
  at = {r.x + r.width / 2, r.y + r.height / 2};
  return true;
}

class ScriptedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetDataPath(dir.path());
    engine.SetBuildList(content::GameBuildList({2, 2, 2.0f}));
    engine.AddFrameListener(&clicks);
  }
  void TearDown() override { engine.RemoveFrameListener(&clicks); }

  // Frames through the loop with these script lines (times from now).
  void Play(const std::string& lines, double seconds) {
    script = sdl::InputScript::Parse(test::ShiftedScript(lines, engine.time()), engine.log);
    sdl::LoopOptions options;
    options.script = &script;
    const double end = engine.time() + seconds;
    while (engine.time() < end) loop.Frame(1.0f / 60, options);
  }

  test::TempDir dir;
  Engine engine;
  gl::UiEventSystem clicks;
  sdl::GameLoop loop{engine, nullptr};
  sdl::InputScript script;
};

class EveryScreenByEveryInput : public ScriptedGame,
                                public ::testing::WithParamInterface<std::tuple<size_t, Device>> {};

TEST_P(EveryScreenByEveryInput, ReachesTheExpectedScreen) {
  const Row& row = Rows()[std::get<0>(GetParam())];
  const Device device = std::get<1>(GetParam());
  // As the executable sets them up on a machine with a touch screen (its
  // first finger is the pointer too) or without one.
  if (device == Device::Touch) loop.mapper().emulateTouchWithMouse = false;
  clicks.useTouches = !loop.mapper().emulateTouchWithMouse;
  if (row.before) row.before(engine);
  engine.LoadSceneNow(row.scene);
  if (row.after) row.after(engine);
  Play("", 0.3);  // the screen settles: its default button lit
  ASSERT_FALSE(row.reached(engine)) << row.name << ": already there before any input";

  const size_t steps = device == Device::Touch ? row.taps.size() : row.keys.size();
  for (size_t i = 0; i < steps; ++i) {
    std::ostringstream s;
    if (device == Device::Touch) {
      Vector2 at;
      ASSERT_TRUE(TapPoint(engine, row.taps[i], at)) << row.name << ": nothing to tap named " << row.taps[i];
      const float x = at.x, y = at.y;
      s << "0 touch 1 down " << x << " " << y << "\n0.06 touch 1 up " << x << " " << y << "\n";
    } else if (device == Device::Pad) {
      const std::string b = row.pad.empty() ? PadButtonFor(row.keys[i]) : row.pad[i];
      ASSERT_FALSE(b.empty()) << row.keys[i] << " has no pad button";
      s << "0 pad button " << b << " down\n0.06 pad button " << b << " up\n";
    } else {
      s << "0 key " << row.keys[i] << " down\n0.06 key " << row.keys[i] << " up\n";
    }
    Play(s.str(), 0.2);
  }
  EXPECT_TRUE(test::RunUntil(
      engine, [&] { return row.reached(engine); }, 2.0))
      << row.name << ": " << row.expected << " did not open; the scene is " << engine.activeSceneName();
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<size_t, Device>>& info) {
  static const char* devices[] = {"Keyboard", "Pad", "Touch"};
  return std::string(Rows()[std::get<0>(info.param)].name) + "_" + devices[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreenByEveryInput,
                         ::testing::Combine(::testing::Range(size_t(0), Rows().size()),
                                            ::testing::Values(Device::Keyboard, Device::Pad, Device::Touch)),
                         RowName);

// Presses of pad buttons, one after another, a fifth of a second apart.
std::string Pad(std::initializer_list<const char*> buttons) {
  std::ostringstream s;
  double t = 0;
  for (const char* b : buttons) {
    s << t << " pad button " << b << " down\n" << t + 0.06 << " pad button " << b << " up\n";
    t += 0.2;
  }
  return s.str();
}

using OnScreenKeyboard = ScriptedGame;

// With a pad alone a world gets a typed name: A on the name field brings up
// the keys, the d-pad walks them, B puts them away and a second B the panel.
TEST_F(OnScreenKeyboard, APadTypesAWorldsNameAndKeepsItWhenTheKeysGo) {
  engine.LoadSceneNow("Worlds");
  Play("", 0.2);
  auto& menu = *engine.FindObjectOfType<content::WorldListMenu>();
  Play(Pad({"A"}), 0.4);  // Create New World, lit as the empty list opens
  ASSERT_TRUE(Shown(engine, "CreatePanel"));
  // From Create, up past the seed field to the name field.
  Play(Pad({"DpadUp", "DpadUp", "A"}), 0.8);
  ASSERT_TRUE(menu.KeyboardOpen()) << "A on the name field brings up the keys";
  EXPECT_EQ(menu.keyboardField(), menu.nameField.get());
  // From "1": down twice to "A", right five to "H"; up and right twice to
  // "I"; down three times is Delete (the wide key under columns 6 to 8),
  // left of it Space.
  Play(Pad({"DpadDown", "DpadDown", "DpadRight", "DpadRight", "DpadRight", "DpadRight", "DpadRight", "A", "DpadUp",
            "DpadRight", "DpadRight", "A", "DpadDown", "DpadDown", "DpadDown", "DpadLeft", "A"}),
       3.6);
  EXPECT_EQ(menu.nameField->value, "Hi ") << "a capital to start, then small letters, then the space";
  EXPECT_EQ(menu.keyboardPreview->text, "Hi _");
  // Right from Space (any of its places) is Delete.
  Play(Pad({"DpadRight", "A"}), 0.4);
  EXPECT_EQ(menu.nameField->value, "Hi");
  Play(Pad({"B"}), 0.3);
  EXPECT_FALSE(menu.KeyboardOpen());
  EXPECT_TRUE(Shown(engine, "CreatePanel")) << "B put the keys away, not the panel";
  EXPECT_EQ(menu.nameField->value, "Hi");
  // The panel's own keys are back: down from the name field wraps round to
  // the seed field, then to Create, which makes the world under that name.
  Play(Pad({"DpadDown", "DpadDown", "A"}), 0.8);
  ASSERT_EQ(menu.entries().size(), 1u);
  EXPECT_EQ(menu.entries()[0].name, "Hi");
}

#ifdef BH_GAME_EXE
// The executable itself, headless, takes each kind of input from its script:
// the title's Play by Return, by the pad's A and by a tap where it is drawn
// (on 640 x 360 the canvas scale is 0.36: the button's centre is 54 px
// below the middle).
TEST(EveryScreenByEveryInputExe, TheTitleIsLeftByEachInputInAScriptedRun) {
  for (const char* script :
       {"0.5 key Return down\n0.56 key Return up\n", "0.5 pad button A down\n0.56 pad button A up\n",
        "0.5 touch 1 down 320 126\n0.56 touch 1 up 320 126\n"}) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "script.txt";
    std::ofstream(file) << script;
    test::ProcessOptions options;
    options.setEnv = {{"SDL_AUDIODRIVER", "dummy"}};
    options.mergeErrors = true;
    const test::ProcessResult run = test::RunProcess(
        {BH_GAME_EXE, "--headless", "--scene", "Title", "--width", "640", "--height", "360", "--data-dir",
         (dir.path() / "data").string(), "--script", file.string(), "--quit-after", "1.2"},
        options);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Scene: Loading"), std::string::npos) << script << run.out;
  }
}
#endif

}  // namespace
}  // namespace bh
