// The player's worlds: the first world where it always was, further worlds in
// numbered folders, names that never become paths, and a world made with a
// chosen seed that comes out the same every time.
#include <gtest/gtest.h>

#include <fstream>

#include "support/SandboxRig.h"
#include "world/WorldList.h"
#include "world/save/WorldSaveFile.h"

namespace bh::test {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

TEST(WorldList, FirstWorldStaysInTheDataFolderAndOthersGetNumberedFolders) {
  TempDir dir;
  EXPECT_TRUE(worlds::List(dir.path()).empty());
  // A data folder from before: only general.data, no info file.
  Touch(dir.path() / "general.data");
  auto list = worlds::List(dir.path());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, "");
  EXPECT_EQ(list[0].saveFile(), dir.path() / "general.data");
  EXPECT_EQ(list[0].name, "My World");
  EXPECT_TRUE(list[0].saved);

  std::string error;
  auto second = worlds::Create(dir.path(), "  Hills\n", 1234, error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(second->id, "world-2");
  EXPECT_EQ(second->saveFile(), dir.path() / "worlds" / "world-2" / "general.data");
  EXPECT_FALSE(second->saved) << "made, not generated yet";
  // A typed name is only ever a label.
  auto third = worlds::Create(dir.path(), "../../etc/passwd", -1, error);
  ASSERT_TRUE(third) << error;
  EXPECT_EQ(third->id, "world-3");
  EXPECT_EQ(third->name, "../../etc/passwd");
  EXPECT_TRUE(fs::is_directory(dir.path() / "worlds" / "world-3"));

  list = worlds::List(dir.path());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].name, "Hills");
  EXPECT_EQ(list[1].seed, 1234);
  EXPECT_EQ(list[2].seed, -1);
  // Folders not of our naming are not worlds, and Find takes no paths.
  fs::create_directories(dir.path() / "worlds" / "notes");
  fs::create_directories(dir.path() / "worlds" / "world-01");
  EXPECT_EQ(worlds::List(dir.path()).size(), 3u);
  for (const char* bad : {"..", "../world-2", "worlds/world-2", "world-1", "world-", "world-x"})
    EXPECT_FALSE(worlds::Find(dir.path(), bad)) << bad;
  EXPECT_TRUE(worlds::Find(dir.path(), "world-3"));
}

// A damaged or foreign info file costs only what cannot be used of it, and
// says so; an oversized one is not read at all.
TEST(WorldList, AnInfoFileThatCannotBeUsedKeepsTheDefaultsAndSaysWhy) {
  TempDir dir;
  Touch(dir.path() / "general.data");
  const fs::path info = dir.path() / worlds::kInfoFileName;
  std::ofstream(info) << "name=Kept\nseed=banana\nnonsense\nlastPlayed=42\n";
  auto list = worlds::List(dir.path());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Kept");
  EXPECT_EQ(list[0].seed, -1);
  EXPECT_EQ(list[0].lastPlayed, 42);
  EXPECT_NE(list[0].infoProblem.find("2 line(s) not understood"), std::string::npos) << list[0].infoProblem;

  std::ofstream(info) << "name=Huge\n" << std::string(100 * 1024, 'x') << "\n";
  list = worlds::List(dir.path());
  EXPECT_EQ(list[0].name, "My World");
  EXPECT_NE(list[0].infoProblem.find("not read"), std::string::npos) << list[0].infoProblem;

  std::ofstream(info) << "name=Fine\nseed=7\n";
  EXPECT_EQ(worlds::List(dir.path())[0].infoProblem, "");
}

TEST(WorldList, FreshFolderMakesTheFirstWorldWhereTheGameAlwaysLooked) {
  TempDir dir;
  std::string error;
  auto first = worlds::Create(dir.path(), "Start", 7, error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->id, "");
  EXPECT_EQ(first->saveFile(), dir.path() / "general.data");
  auto next = worlds::Create(dir.path(), "", -1, error);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->id, "world-2");
  EXPECT_EQ(next->name, "New World");
}

TEST(WorldList, RenameAndPlayedTimeLastAndDeleteTakesOnlyThatWorld) {
  TempDir dir;
  std::string error;
  Touch(dir.path() / "general.data");
  Touch(dir.path() / "settings.cfg");
  auto a = worlds::Create(dir.path(), "A", 1, error);
  auto b = worlds::Create(dir.path(), "B", 2, error);
  ASSERT_TRUE(a && b);
  Touch(a->saveFile());
  Touch(b->saveFile());
  ASSERT_TRUE(worlds::Rename(*a, "Alpha", error)) << error;
  ASSERT_TRUE(worlds::MarkPlayed(*a, 1766563200, error));
  auto again = worlds::Find(dir.path(), a->id);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->name, "Alpha");
  EXPECT_EQ(again->lastPlayed, 1766563200);
  EXPECT_EQ(again->seed, 1) << "renaming keeps the rest";

  ASSERT_TRUE(worlds::Delete(dir.path(), *a, error)) << error;
  EXPECT_FALSE(fs::exists(dir.path() / "worlds" / "world-2"));
  EXPECT_TRUE(fs::exists(b->saveFile()));
  EXPECT_TRUE(fs::exists(dir.path() / "general.data"));
  // The first world's delete leaves the data folder and its other files.
  auto first = worlds::Find(dir.path(), "");
  ASSERT_TRUE(first);
  ASSERT_TRUE(worlds::Delete(dir.path(), *first, error)) << error;
  EXPECT_FALSE(fs::exists(dir.path() / "general.data"));
  EXPECT_TRUE(fs::exists(dir.path() / "settings.cfg"));
  EXPECT_TRUE(fs::exists(b->saveFile()));
  auto left = worlds::List(dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].id, "world-3");
}

TEST(WorldList, NamesAndSeedsFromTypedText) {
  struct Case {
    std::string typed, name;
  } names[] = {{"", "New World"},
               {"   ", "New World"},
               {"My\tworld\n", "Myworld"},
               {"Höhle 山", "Höhle 山"},
               {std::string(60, 'x'), std::string(40, 'x')},
               {std::string(39, 'x') + "山", std::string(39, 'x')},
               {"bad\xff\xfe text", "bad text"}};
  for (const Case& c : names) EXPECT_EQ(worlds::CleanName(c.typed), c.name) << c.typed;
  EXPECT_EQ(worlds::SeedFromText("12345"), 12345);
  EXPECT_EQ(worlds::SeedFromText(" 0 "), 0);
  EXPECT_FALSE(worlds::SeedFromText(""));
  const auto word = worlds::SeedFromText("glacier");
  ASSERT_TRUE(word);
  EXPECT_EQ(word, worlds::SeedFromText("glacier")) << "the same text, the same seed";
  EXPECT_NE(word, worlds::SeedFromText("Glacier"));
  for (const char* t : {"glacier", "100000", "-5", "99999999999"}) {
    const auto s = worlds::SeedFromText(t);
    ASSERT_TRUE(s) << t;
    EXPECT_GE(*s, 0);
    EXPECT_LT(*s, 100000);
  }
}

// A typed seed that is not the seed itself is said with the seed it became,
// in the dialog as it is typed and in the list after the world is made.
TEST(WorldList, SeedsAreShownAsTypedWithTheSeedTheyBecame) {
  const std::string glacier = std::to_string(*worlds::SeedFromText("glacier"));
  struct Case {
    std::string typed, echo;
  } cases[] = {
      {"", ""},
      {"12345", ""},
      {" 42 ", ""},
      {"424242", "424242 \u2192 76995"},
      {"100000", "100000 \u2192 " + std::to_string(*worlds::SeedFromText("100000"))},
      {"007", "007 \u2192 7"},
      {"glacier", "glacier \u2192 " + glacier},
      {" glacier ", "glacier \u2192 " + glacier},
  };
  for (const Case& c : cases) EXPECT_EQ(worlds::SeedEcho(c.typed), c.echo) << "'" << c.typed << "'";
  EXPECT_EQ(worlds::SeedShown(12345, ""), "12345");
  EXPECT_EQ(worlds::SeedShown(-1, "x"), "");

  TempDir dir;
  std::string error;
  ASSERT_TRUE(worlds::Create(dir.path(), "First", 7, error, "7")) << error;
  auto made = worlds::Create(dir.path(), "Big", 76995, error, "424242");
  ASSERT_TRUE(made) << error;
  auto listed = worlds::Find(dir.path(), made->id);
  ASSERT_TRUE(listed);
  EXPECT_EQ(worlds::SeedShown(listed->seed, listed->seedText), "424242 \u2192 76995");
  EXPECT_EQ(worlds::SeedShown(worlds::List(dir.path())[0].seed, worlds::List(dir.path())[0].seedText), "7");
  // A seed drawn later (the pause menu's new world) stands for itself.
  ASSERT_TRUE(worlds::SetSeed(*listed, 31, error)) << error;
  EXPECT_EQ(worlds::SeedShown(worlds::Find(dir.path(), made->id)->seed, worlds::Find(dir.path(), made->id)->seedText),
            "31");
}

// Opening a new world with a chosen seed twice gives the same blocks, in that
// world's own folder, and the list learns the seed of a world it generates.
TEST(WorldList, ChosenSeedGeneratesTheSameWorldEveryTime) {
  TempDir dir;
  std::string error;
  Touch(dir.path() / "general.data");
  auto made = worlds::Create(dir.path(), "Seeded", 4321, error);
  ASSERT_TRUE(made) << error;
  auto generate = [&](int chosen, int* generatedFrom) {
    SandboxRig::Options o = Sized(2, 2);
    o.dataDir = dir.path();
    o.configure = [&](World& w) {
      w.saveFolder = made->relativeFolder();
      w.chosenSeed = chosen;
      w.links.generating = [generatedFrom](int s) { *generatedFrom = s; };
    };
    SandboxRig rig(o);
    rig.engine.RunFor(3.0, 0.05f);
    BlockBytes bytes = rig.world->world.bytes();
    EXPECT_EQ(rig.world->s, chosen);
    rig.engine.Quit();
    EXPECT_TRUE(fs::exists(made->saveFile())) << "saved in its own folder";
    fs::remove(made->saveFile());  // so the next open generates again
    return bytes;
  };
  int from1 = -1, from2 = -1;
  const auto one = generate(4321, &from1);
  const auto two = generate(4321, &from2);
  EXPECT_EQ(from1, 4321);
  EXPECT_EQ(from2, 4321);
  EXPECT_TRUE(one == two);
  int other = -1;
  EXPECT_FALSE(one == generate(4322, &other));
  // The first world's file is untouched.
  std::ifstream first(dir.path() / "general.data");
  std::string content((std::istreambuf_iterator<char>(first)), {});
  EXPECT_EQ(content, "x");
}

}  // namespace
}  // namespace bh::test
