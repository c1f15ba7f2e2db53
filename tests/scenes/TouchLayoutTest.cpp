// The on-screen touch controls keep apart and stay large enough for a thumb:
// at least 48 px between separate controls and 54 px targets on a 720 px
// short side (8 and 9 mm on a phone of that size), scaled with the short side,
// on landscape screens from 5:3 to 16:9.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "content/BuildList.h"
#include "content/behaviours/SandboxLaunch.h"
#include "content/behaviours/TouchControls.h"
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

}  // namespace
}  // namespace bh
