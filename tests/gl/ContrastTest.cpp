// Every text the game draws at the default settings reads against what is
// behind it: each screen is drawn at 800 x 600 and 1280 x 720, once as the
// player sees it and once with its texts hidden. The background of a text is
// the second frame inside the text's box grown by 4 px; the text's colour
// (over those pixels, at its own opacity) must reach 4.5:1 against the
// darkest-contrast tenth of them, 3:1 for text of 24 px and more. No text is
// under 12 px at 800 x 600. BH_CONTRAST_ALL=1 prints every text's figure,
// BH_CONTRAST_DUMP=DIR writes each background frame there.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "content/BuildList.h"
#include "content/behaviours/OptionsMenu.h"
#include "content/behaviours/WorldListMenu.h"
#include "content/scenes/SandboxScene.h"
#include "flow/LoadMenu.h"
#include "flow/LoadScene.h"
#include "flow/LoadingText.h"
#include "flow/SceneLoader.h"
#include "gl/GlTestContext.h"
#include "player/PauseMenu.h"
#include "support/TestSupport.h"
#include "world/World.h"
#include "world/WorldList.h"

namespace bh {
namespace {

bool Under(const Transform& t, const Transform& root) {
  for (const Transform* p = &t; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

bool IsShadow(const Text& t) {
  const Color& c = t.color;
  if (c.r + c.g + c.b > 0.3f) return false;
  Rect r = t.gameObject().GetComponent<RectTransform>()->ScreenRect();
  for (Text* u : t.gameObject().engine().FindObjectsOfType<Text>()) {
    if (u == &t || u->text != t.text) continue;
    Rect q = u->gameObject().GetComponent<RectTransform>()->ScreenRect();
    if (std::fabs(q.x - r.x) < 8 && std::fabs(q.y - r.y) < 8) return true;
  }
  return false;
}

float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(float r, float g, float b) { return 0.2126f * Linear(r) + 0.7152f * Linear(g) + 0.0722f * Linear(b); }
float Ratio(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

// One way a screen looks: how to reach it from a fresh engine, and, when the
// screen is an overlay, the object whose texts are the ones shown.
struct Screen {
  std::string name;
  std::function<void(Engine&)> reach;
  std::string only;  // "" for every text of the scene
};

class ContrastTest : public test::GlFrameTest {
 protected:
  // Texts whose pulse a loader fixes (they fade to nothing by design).
  std::vector<const Text*> Pulsing() {
    std::vector<const Text*> v;
    for (auto* l : engine.FindObjectsOfType<SceneLoader>()) v.push_back(l->loadingText.get());
    for (auto* l : engine.FindObjectsOfType<LoadMenu>()) v.push_back(l->loadingText.get());
    for (auto* l : engine.FindObjectsOfType<LoadScene>()) v.push_back(l->loadingText.get());
    for (auto* l : engine.FindObjectsOfType<LoadingText>()) v.push_back(l->loadingText.get());
    return v;
  }

  // What fails on this screen now, one line per text.
  std::vector<std::string> Measure(const Screen& s, bool checkSize) {
    std::vector<Text*> texts, hidden;
    const std::vector<const Text*> pulsing = Pulsing();
    GameObject* only = s.only.empty() ? nullptr : engine.Find(s.only);
    for (Text* t : engine.FindObjectsOfType<Text>()) {
      GameObject& o = t->gameObject();
      if (!t->enabled || t->text.empty() || t->color.a <= 0.01f || !o.activeInHierarchy()) continue;
      hidden.push_back(t);  // the background is drawn without any text
      if (std::find(pulsing.begin(), pulsing.end(), t) != pulsing.end()) continue;
      // A shadow is part of the text above it, not a text of its own: a dark
      // copy of the same words just beside them, or named so.
      if (o.name.size() > 6 && o.name.compare(o.name.size() - 6, 6, "Shadow") == 0) continue;
      if (IsShadow(*t)) continue;
      if (only && !Under(o.transform(), only->transform())) continue;
      texts.push_back(t);
    }
    if (std::getenv("BH_CONTRAST_ALL"))
      std::printf("%s: scene %s, %zu texts\n", s.name.c_str(), engine.activeSceneName().c_str(), texts.size());
    renderer->Render(engine);
    int w = 0, h = 0;
    for (Text* t : hidden) t->enabled = false;
    renderer->Render(engine);
    const std::vector<Color32> back = renderer->ReadPixels(w, h);
    if (const char* dump = std::getenv("BH_CONTRAST_DUMP"))
      renderer->SaveScreenshot(std::string(dump) + "/" + s.name + "-" + std::to_string(w) + ".png");
    for (Text* t : hidden) t->enabled = true;

    std::vector<std::string> failures;
    for (Text* t : texts) {
      auto* rt = t->gameObject().GetComponent<RectTransform>();
      auto* scaler = t->gameObject().GetComponentInParent<CanvasScaler>();
      if (!rt || !scaler) continue;
      const float px = float(t->fontSize) * scaler->scaleFactor * engine.screen.interfaceScale;
      std::ostringstream where;
      where << s.name << " " << w << "x" << h << " '" << t->text.substr(0, 40) << "' (" << t->gameObject().name << ")";
      if (checkSize && px < 12.0f - 0.01f) failures.push_back(where.str() + ": " + std::to_string(px) + " px");
      Rect r = rt->ScreenRect();
      int x0 = std::max(0, int(std::floor(r.x - 4))), y0 = std::max(0, int(std::floor(r.y - 4)));
      int x1 = std::min(w, int(std::ceil(r.x + r.width + 4))), y1 = std::min(h, int(std::ceil(r.y + r.height + 4)));
      if (x1 <= x0 || y1 <= y0) continue;  // off screen
      std::vector<float> ratios;
      const Color& c = t->color;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const Color32& p = back[size_t(y * w + x)];
          float br = p.r / 255.0f, bg = p.g / 255.0f, bb = p.b / 255.0f;
          // The text as drawn over this pixel, at its own opacity.
          float tr = c.a * c.r + (1 - c.a) * br, tg = c.a * c.g + (1 - c.a) * bg, tb = c.a * c.b + (1 - c.a) * bb;
          ratios.push_back(Ratio(Luminance(tr, tg, tb), Luminance(br, bg, bb)));
        }
      std::sort(ratios.begin(), ratios.end());
      const float worst = ratios[ratios.size() / 10];
      const float bound = px >= 24.0f ? 3.0f : 4.5f;
      if (std::getenv("BH_CONTRAST_ALL")) std::printf("%s: %.2f:1 (%.1f px)\n", where.str().c_str(), worst, px);
      if (worst < bound) {
        std::ostringstream m;
        m << where.str() << ": " << worst << ":1, needs " << bound << ":1";
        failures.push_back(m.str());
      }
    }
    return failures;
  }
};

void Settle(Engine& e, double seconds) { e.RunFor(seconds); }

void Click(Engine& e, const std::string& name) {
  for (Button* b : e.FindObjectsOfType<Button>())
    if (b->gameObject().name == name && b->gameObject().activeInHierarchy()) {
      b->Click();
      return;
    }
  ADD_FAILURE() << "no button " << name;
}

TEST_F(ContrastTest, EveryTextReadsAgainstWhatIsBehindItAndNoneIsTooSmall) {
  if (NotReady()) return;
  test::TempDir dir;
  engine.SetDataPath(dir.path());
  engine.SetBuildList(content::GameBuildList({4, 4, 3.0f}));
  auto load = [](const std::string& scene, double settle = 0.5) {
    return [scene, settle](Engine& e) {
      e.LoadSceneNow(scene);
      Settle(e, settle);
    };
  };
  auto options = [](int page) {
    return [page](Engine& e) {
      e.LoadSceneNow("Title");
      Settle(e, 0.3);
      auto* m = e.FindObjectOfType<content::OptionsMenu>();
      m->Open();
      m->ShowPage(page);
      Settle(e, 0.1);
    };
  };
  auto worlds = [](const char* panel) {
    return [panel](Engine& e) {
      std::string error;
      if (worlds::List(e.dataPath()).empty()) worlds::Create(e.dataPath(), "Meadow", 42, error);
      e.LoadSceneNow("Worlds");
      Settle(e, 0.2);
      if (*panel) Click(e, panel);
      Settle(e, 0.1);
    };
  };
  auto sandbox = [](bool optionsPanel) {
    return [optionsPanel](Engine& e) {
      e.LoadSceneNow("World");
      EXPECT_TRUE(test::RunUntil(
          e, [] { return World::currentWorld && World::currentWorld->worldInitialized; }, 15.0))
          << "the world never started";
      e.input.SetKey(KeyCode::Escape, true);
      Settle(e, 0.05);
      e.input.SetKey(KeyCode::Escape, false);
      Settle(e, 0.1);
      EXPECT_TRUE(PauseMenu::pauseMenu && PauseMenu::pauseMenu->paused) << "the pause menu is not up";
      if (optionsPanel && PauseMenu::pauseMenu) PauseMenu::pauseMenu->ViewOptions();
      Settle(e, 0.1);
    };
  };
  const std::vector<Screen> screens = {
      {"title", load("Title"), ""},
      {"options general", options(0), "OptionsCanvas"},
      {"options controls", options(1), "OptionsCanvas"},
      {"options accessibility", options(2), "OptionsCanvas"},
      {"loading", load("Loading", 0.2), ""},
      {"home", load("MyHome"), ""},
      {"story 1 page 1", load("Story1"), ""},
      {"story 2 page 1", load("Story2"), ""},
      {"story 2 page 2",
       [](Engine& e) {
         e.LoadSceneNow("Story2");
         Settle(e, 0.2);
         Click(e, "Next");
         Settle(e, 0.2);
       },
       ""},
      {"level map", load("SelectLevel"), ""},
      {"shop", load("Shop"), ""},
      {"level", load("LV1", 1.0), ""},
      {"level paused",
       [](Engine& e) {
         e.LoadSceneNow("LV1");
         Settle(e, 1.0);
         e.input.SetKey(KeyCode::Escape, true);
         Settle(e, 0.05);
         e.input.SetKey(KeyCode::Escape, false);
         Settle(e, 0.1);
       },
       ""},
      {"win", load("Win"), ""},
      {"game over", load("GameOver"), ""},
      {"world list", worlds(""), ""},
      {"world list create", worlds("Create"), "CreatePanel"},
      {"world list rename", worlds("Rename"), "RenamePanel"},
      {"world list delete", worlds("Delete"), "DeletePanel"},
      {"sandbox paused", sandbox(false), "PauseMenu"},
      {"sandbox options", sandbox(true), "PauseMenu"},
  };
  std::vector<std::string> failures;
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1280, 720}}) {
    ASSERT_TRUE(ResizeWindow(w, h)) << "the test window cannot be " << w << "x" << h;
    for (const Screen& s : screens) {
      s.reach(engine);
      for (const std::string& f : Measure(s, w == 800)) failures.push_back(f);
    }
  }
  std::string all;
  for (const std::string& f : failures) all += f + "\n";
  EXPECT_TRUE(failures.empty()) << all;
}

}  // namespace
}  // namespace bh
