// The world list scene as the player uses it: typing a name and a seed,
// opening a world into the sandbox, renaming, and deleting after the question.
#include <gtest/gtest.h>

#include "content/behaviours/WorldListMenu.h"
#include "content/scenes/SandboxScene.h"
#include "content/scenes/Scenes.h"
#include "support/TestSupport.h"
#include "world/World.h"

namespace bh {
namespace {

namespace fs = std::filesystem;

// Drives the world list menu through its own calls and typed text, then checks both what its rows
// show and what lies on disk. Each test starts on an empty temporary data folder with the list
// open. Worlds are made through the create panel, and after a world has been opened the list scene
// has to be loaded again before the menu can be used.
class WorldListSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetDataPath(dir.path());
    engine.SetBuildList({{"MyHome", [](Engine&) {}},
                         {"World", content::SandboxSceneOfSize({2, 2, 2.0f})},
                         {"Worlds", content::BuildWorldListScene}});
    OpenList();
  }

  // Loading the scene builds a new menu, so the pointer is fetched again here; one kept from an
  // earlier load must not be used.
  void OpenList() {
    engine.LoadSceneNow("Worlds");
    engine.Step(0.02f);
    menu = engine.FindObjectsOfType<content::WorldListMenu>().front();
  }
  void Type(const std::string& text) {
    engine.input.AddText(text);
    // The frame lets the focused field take the text before a caller moves the focus or confirms.
    engine.Step(0.02f);
  }
  void Create(const std::string& name, const std::string& seed) {
    menu->ShowCreate();
    Type(name);
    menu->seedField->Focus();
    Type(seed);
    menu->ConfirmCreate();
  }
  // Entries and rows share this index. It is -1 when no world has the name, so check it before
  // casting to size_t.
  int RowOf(const std::string& name) {
    for (size_t i = 0; i < menu->entries().size(); ++i)
      if (menu->entries()[i].name == name) return int(i);
    return -1;
  }

  // Declared before the engine, so the folder is removed only after the engine is destroyed.
  test::TempDir dir;
  Engine engine;
  content::WorldListMenu* menu = nullptr;
};

TEST_F(WorldListSceneTest, CreateTypedWorldsAndOpenOneWithItsSeed) {
  EXPECT_TRUE(menu->emptyNote->activeSelf());
  Create("Caves", "4242");
  EXPECT_FALSE(menu->createPanel->activeSelf());
  // Two backspaces cut "Peaks" to "Pea", and "ks" completes it again.
  Create("Peaks\b\bks", "glacier");
  ASSERT_EQ(menu->entries().size(), 2u);
  EXPECT_FALSE(menu->emptyNote->activeSelf());
  const int peaks = RowOf("Peaks");
  ASSERT_GE(peaks, 0) << "backspace removes what was typed";
  EXPECT_EQ(menu->entries()[size_t(peaks)].seed, *worlds::SeedFromText("glacier"));
  EXPECT_EQ(menu->rows[size_t(peaks)].name->text, "Peaks");
  EXPECT_NE(menu->rows[size_t(peaks)].details->text.find("Never played"), std::string::npos);

  menu->clock = [] { return std::time_t(1766563200); };
  menu->Open(peaks);
  engine.Step(0.02f);
  World* w = World::currentWorld.get();
  ASSERT_NE(w, nullptr);
  // The second world created gets a numbered folder, while the first lives in the data folder
  // itself.
  EXPECT_EQ(w->saveFolder, fs::path("worlds") / "world-2");
  ASSERT_TRUE(test::RunUntil(
      engine, [&] { return w->worldInitialized; }, 15.0));
  EXPECT_EQ(w->s, *worlds::SeedFromText("glacier"));
  w->SaveWorld();
  EXPECT_TRUE(fs::exists(dir.path() / "worlds" / "world-2" / "general.data"));
  EXPECT_FALSE(fs::exists(dir.path() / "general.data")) << "the first world is not touched";

  OpenList();
  ASSERT_EQ(RowOf("Peaks"), 0) << "last played comes first";
  // The search is case-sensitive, so "Never played" would not match.
  EXPECT_NE(menu->rows[0].details->text.find("Played"), std::string::npos);
  EXPECT_NE(menu->rows[0].picture->sprite, nullptr) << "a saved world shows its map";
  EXPECT_EQ(menu->rows[1].picture->sprite, nullptr);
}

TEST_F(WorldListSceneTest, RenameAndDeleteOnlyAfterTheQuestion) {
  Create("One", "1");
  Create("Two", "2");
  menu->ShowRename(RowOf("Two"));
  // The rename field starts with the old name; three backspaces clear "Two".
  Type("\b\b\bSecond");
  menu->ConfirmRename();
  ASSERT_GE(RowOf("Second"), 0);
  EXPECT_LT(RowOf("Two"), 0);

  menu->AskDelete(RowOf("Second"));
  EXPECT_TRUE(menu->deletePanel->activeSelf());
  EXPECT_NE(menu->deleteQuestion->text.find("Second"), std::string::npos);
  // Renaming changed only the shown name: the folder is still "world-2".
  EXPECT_TRUE(fs::exists(dir.path() / "worlds" / "world-2")) << "nothing goes before the answer";
  // Closing the panel counts as a no, so the question has to be asked again before confirming.
  menu->ClosePanels();
  EXPECT_TRUE(fs::exists(dir.path() / "worlds" / "world-2"));
  menu->AskDelete(RowOf("Second"));
  menu->ConfirmDelete();
  EXPECT_FALSE(fs::exists(dir.path() / "worlds" / "world-2"));
  EXPECT_TRUE(fs::exists(dir.path() / "world.info")) << "the other world stays";
  ASSERT_EQ(menu->entries().size(), 1u);
  EXPECT_EQ(menu->entries()[0].name, "One");
}

}  // namespace
}  // namespace bh
