// The on-screen touch controls keep apart and stay large enough for a thumb:
// at least 48 px between separate controls and 54 px targets on a 720 px
// short side (8 and 9 mm on a phone of that size), scaled with the short side,
// on landscape screens from 5:3 to 16:9. The hotbar is one strip of slots
// (they touch, as a keyboard's keys do), but each slot is a full target.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "content/BuildList.h"
#include "content/behaviours/OptionsMenu.h"
#include "content/behaviours/SandboxLaunch.h"
#include "content/behaviours/TouchControls.h"
#include "content/behaviours/WorldListMenu.h"
#include "platform/backends/gl/UiTree.h"
#include "platform/input/Input.h"
#include "player/PlayerIO.h"
#include "support/TestSupport.h"
#include "world/World.h"

namespace bh {
namespace {

struct Control {
  std::string name;
  Rect r;
  bool round;
};

// The gap between two controls' drawn shapes (a circle in its square, or the
// rect), negative when they overlap.
float Gap(const Control& a, const Control& b) {
  auto centre = [](const Rect& r) { return Vector2{r.x + r.width / 2, r.y + r.height / 2}; };
  if (a.round && b.round) {
    Vector2 d = centre(a.r) - centre(b.r);
    return d.magnitude() - a.r.width / 2 - b.r.width / 2;
  }
  const Control& c = a.round ? a : b;
  const Control& box = a.round ? b : a;
  if (!c.round) {
    float dx = std::max({box.r.x - (c.r.x + c.r.width), c.r.x - (box.r.x + box.r.width), 0.0f});
    float dy = std::max({box.r.y - (c.r.y + c.r.height), c.r.y - (box.r.y + box.r.height), 0.0f});
    return std::hypot(dx, dy);
  }
  Vector2 p = centre(c.r);
  float nx = std::clamp(p.x, box.r.x, box.r.x + box.r.width), ny = std::clamp(p.y, box.r.y, box.r.y + box.r.height);
  return std::hypot(p.x - nx, p.y - ny) - c.r.width / 2;
}

std::string Probe(const std::string& scene, int w, int h) {
  test::TempDir dir;
  Engine engine;
  engine.screen.width = w;
  engine.screen.height = h;
  engine.SetDataPath(dir.path());
  engine.SetBuildList(content::GameBuildList({4, 4, 6.0f}));
  engine.LoadSceneNow(scene);
  // The sandbox's controls wait for its loading screen to go.
  if (scene == "World")
    test::RunUntil(
        engine, [] { return World::currentWorld && World::currentWorld->worldInitialized; }, 15.0);
  engine.input.lastDevice = InputDevice::Touch;  // the controls show after a touch
  engine.Step(1.0f / 60);
  engine.Step(1.0f / 60);
  std::vector<Control> controls;
  auto* touch = engine.FindObjectOfType<content::TouchControls>();
  if (!touch) return scene + ": no touch controls";
  if (!touch->shown()) return scene + ": the touch controls do not show";
  for (const content::TouchButtonLayout& b : touch->buttons)
    if (GameObject* o = engine.Find(b.name))
      controls.push_back({b.name, o->GetComponent<RectTransform>()->ScreenRect(), true});
  if (GameObject* stick = engine.Find("StickBase"))
    controls.push_back({"Stick", stick->GetComponent<RectTransform>()->ScreenRect(), true});
  if (GameObject* hotbar = engine.Find("Hotbar"))
    controls.push_back({"Hotbar", hotbar->GetComponent<RectTransform>()->ScreenRect(), false});
  const float shortSide = float(std::min(w, h)), gapNeeded = 48 * shortSide / 720, targetNeeded = 54 * shortSide / 720;
  std::ostringstream out;
  // What a finger hits on the hotbar: the input layer's areas for the digits.
  int slots = 0;
  for (const TouchButtonArea& area : engine.input.touchLayout.buttons)
    if (area.key >= KeyCode::Alpha1 && area.key <= KeyCode::Alpha9) {
      ++slots;
      if (std::min(area.rect.width, area.rect.height) < targetNeeded)
        out << scene << " " << w << "x" << h << ": a hotbar slot takes " << area.rect.width << " x " << area.rect.height
            << " px, need " << targetNeeded << "\n";
    }
  if (scene == "World" && slots != 9) out << scene << ": " << slots << " hotbar slots take a tap\n";
  // The grown hotbar still frames the chosen slot, and its areas lie on the
  // icons drawn.
  if (auto* io = engine.FindObjectOfType<PlayerIO>()) {
    Rect frame = engine.Find("Selection")->GetComponent<RectTransform>()->ScreenRect();
    Rect icon =
        io->hotbarBlockSprites[size_t(io->currentSlot)]->gameObject().GetComponent<RectTransform>()->ScreenRect();
    if (std::fabs((frame.x + frame.width / 2) - (icon.x + icon.width / 2)) > 1)
      out << scene << " " << w << "x" << h << ": the selection frame is off its slot\n";
  }
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].round && controls[i].r.width < targetNeeded)
      out << scene << " " << w << "x" << h << ": " << controls[i].name << " is " << controls[i].r.width << " px\n";
    for (size_t j = i + 1; j < controls.size(); ++j) {
      float g = Gap(controls[i], controls[j]);
      if (g < gapNeeded)
        out << scene << " " << w << "x" << h << ": " << controls[i].name << " and " << controls[j].name << " " << g
            << " px apart, need " << gapNeeded << "\n";
    }
  }
  return out.str();
}

TEST(TouchLayout, ControlsKeepApartAndLargeEnoughOnSmallAndWideScreens) {
  std::string all;
  for (const char* scene : {"World", "LV1"})
    for (auto [w, h] : {std::pair{800, 480}, std::pair{1280, 720}, std::pair{1920, 1080}}) all += Probe(scene, w, h);
  EXPECT_EQ(all, "");
}

// Every button of the menus takes a fingertip: a tap anywhere on a box of
// 54 px on a 720 px short side (scaled with it) around its middle presses
// it, unless another button is drawn right there.
std::string MenuTargets(const std::string& scene, const std::string& open, int w, int h) {
  test::TempDir dir;
  Engine engine;
  engine.screen.width = w;
  engine.screen.height = h;
  engine.SetDataPath(dir.path());
  engine.SetBuildList(content::GameBuildList());
  engine.LoadSceneNow(scene);
  engine.Step(1.0f / 60);
  if (open == "options") engine.FindObjectOfType<content::OptionsMenu>()->Open();
  if (open == "create" || open == "keyboard") engine.FindObjectOfType<content::WorldListMenu>()->ShowCreate();
  if (open == "keyboard") {
    auto* m = engine.FindObjectOfType<content::WorldListMenu>();
    m->OpenKeyboard(m->nameField.get());
  }
  engine.Step(1.0f / 60);
  const float reach = (gl::kTouchTargetAt720 * float(std::min(w, h)) / 720 - 1) / 2;
  std::ostringstream out;
  for (Button* b : engine.FindObjectsOfType<Button>()) {
    const Rect r = b->gameObject().GetComponent<RectTransform>()->ScreenRect();
    const Vector2 c{r.x + r.width / 2, r.y + r.height / 2};
    if (!b->interactable || gl::ButtonAt(engine, c) != b) continue;  // covered, or not shown
    for (Vector2 d : {Vector2{reach, 0}, Vector2{-reach, 0}, Vector2{0, reach}, Vector2{0, -reach}}) {
      const Vector2 p = c + d;
      Button* drawn = gl::ButtonAt(engine, p);
      if (drawn && drawn != b) continue;
      if (gl::TouchButtonAt(engine, p) != b)
        out << scene << (open.empty() ? "" : "+" + open) << " " << w << "x" << h << ": " << b->gameObject().name << " ("
            << r.width << " x " << r.height << " px) misses a tap at " << d.x << ", " << d.y << " from its middle\n";
    }
  }
  return out.str();
}

TEST(TouchLayout, EveryMenuButtonTakesAFingertip) {
  std::string all;
  const std::pair<const char*, const char*> screens[] = {
      {"Title", ""}, {"Title", "options"}, {"MyHome", ""}, {"Story1", ""},       {"SelectLevel", ""},   {"Shop", ""},
      {"Win", ""},   {"GameOver", ""},     {"Worlds", ""}, {"Worlds", "create"}, {"Worlds", "keyboard"}};
  for (auto [scene, open] : screens)
    for (auto [w, h] : {std::pair{800, 480}, std::pair{1280, 720}}) all += MenuTargets(scene, open, w, h);
  EXPECT_EQ(all, "");
}

}  // namespace
}  // namespace bh
