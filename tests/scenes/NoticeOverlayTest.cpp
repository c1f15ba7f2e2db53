// The notice overlay: what the board holds is shown above any scene, one
// notice at a time, and a button press answers it.
#include <gtest/gtest.h>

#include "content/BuildList.h"
#include "content/behaviours/NoticeOverlay.h"
#include "content/behaviours/Ui.h"
#include "platform/engine/Engine.h"
#include "platform/services/Notices.h"

namespace bh::content {
namespace {

std::string Label(Button* b) {
  Text* t = ButtonLabel(*b);
  return t ? t->text : "";
}

TEST(NoticeOverlay, ShowsEachNoticeInTurnAndReportsTheChoice) {
  Engine engine;
  engine.SetBuildList(GameBuildList());
  NoticeOverlay& overlay = InstallNoticeOverlay(engine);
  EXPECT_EQ(&InstallNoticeOverlay(engine), &overlay) << "made once";
  engine.LoadSceneNow("Title");
  engine.Step(0.02f);
  EXPECT_EQ(overlay.shownId(), 0u);
  EXPECT_TRUE(overlay.Buttons().empty());

  std::vector<int> answers;
  NoticeBoard& board = Notices(engine);
  board.Post({"First", "one", {"Retry", "Quit without saving"}, [&](int i) { answers.push_back(i); }, true});
  board.Post({"Second", "two", {}, [&](int i) { answers.push_back(10 + i); }, false});
  engine.Step(0.02f);
  auto buttons = overlay.Buttons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(Label(buttons[0]), "Retry");
  EXPECT_EQ(Label(buttons[1]), "Quit without saving");
  EXPECT_FALSE(engine.input.cursorLockState == CursorLockMode::Locked) << "the pointer is free to answer";

  // A scene change keeps the overlay and what it shows.
  engine.LoadSceneNow("Title");
  engine.Step(0.02f);
  ASSERT_EQ(overlay.Buttons().size(), 2u);
  overlay.Buttons()[1]->Click();
  overlay.Buttons()[1]->Click();  // a second click in the same frame answers nothing more
  EXPECT_EQ(answers, std::vector<int>{1});

  engine.Step(0.02f);
  buttons = overlay.Buttons();
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(Label(buttons[0]), "OK");
  buttons[0]->Click();
  engine.Step(0.02f);
  EXPECT_EQ(answers, (std::vector<int>{1, 10}));
  EXPECT_TRUE(overlay.Buttons().empty());
  EXPECT_EQ(overlay.shownId(), 0u);
}

// The 1 that answers a notice over the title must not also press the
// title's own Play; without a notice the same press does start the game.
TEST(NoticeOverlay, KeysThatAnswerANoticeDoNotReachTheScreenBelow) {
  for (const bool withNotice : {true, false}) {
    SCOPED_TRACE(withNotice ? "a notice shown" : "no notice");
    Engine engine;
    engine.SetBuildList(GameBuildList());
    InstallNoticeOverlay(engine);
    engine.LoadSceneNow("Title");
    engine.Step(0.02f);
    int answered = 0;
    if (withNotice) Notices(engine).Post({"Saved world kept aside", "text", {}, [&](int) { ++answered; }, false});
    engine.Step(0.02f);
    engine.input.SetKey(KeyCode::Alpha1, true);
    engine.Step(0.02f);
    engine.input.SetKey(KeyCode::Alpha1, false);
    engine.RunFor(1.0);
    EXPECT_EQ(answered, withNotice ? 1 : 0);
    EXPECT_EQ(engine.activeSceneName() == "Title", withNotice);
  }
}

}  // namespace
}  // namespace bh::content
