// The campaign played on the real executable, headless, with the simulated
// host, on a fresh data folder: two runs over the same folder with the
// command-line tool between them, checked through the log and the store.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "content/BuildList.h"
#include "content/scenes/LevelCourse.h"
#include "scenes/RouteBot.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class CampaignRunTest : public ::testing::Test {
 protected:
  // A headless run needs no GL driver (without one it runs without drawing),
  // so a game that does not start is a failure here, never a skip.
  void SetUp() override { std::filesystem::remove_all(data); }

  // Runs a program without a shell, with the sound on the dummy driver.
  Result Run(const std::vector<std::string>& args) {
    test::ProcessOptions options;
    options.setEnv = {{"SDL_AUDIODRIVER", "dummy"}};
    const test::ProcessResult run = test::RunProcess(args, options);
    return {run.status, run.out, run.err};
  }

  Result Game(const std::string& script, double quitAfter, const std::string& scene = "") {
    std::filesystem::path scriptFile = dir.path() / "script.txt";
    std::ofstream(scriptFile) << script;
    std::vector<std::string> args = {std::string(BH_BINARY_DIR) + "/src/app/blockhaven", "--headless", "--host", "sim",
                                     "--width", "640", "--height", "360", "--data-dir", data.string(), "--script",
                                     scriptFile.string(), "--quit-after", std::to_string(quitAfter),
                                     // Rewards are drawn; one seed keeps every run of the test the same run.
                                     "--seed", "20261223"};
    if (!scene.empty()) args.insert(args.end(), {"--scene", scene});
    return Run(args);
  }

  Result Tool(std::vector<std::string> args) {
    args.insert(args.begin(), {std::string(BH_BINARY_DIR) + "/src/app/blockhaven-tool", "--data-dir", data.string()});
    return Run(args);
  }

  // The stored integer as the tool prints it, or "absent".
  std::string Stored(const std::string& key) {
    Result r = Tool({"prefs", "get", key});
    if (r.status != 0) return "absent";
    std::string v = r.out;
    while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) v.pop_back();
    return v == "null" ? "absent" : v;
  }

  // The "Scene: " lines of a run, in order.
  static std::vector<std::string> Scenes(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Scene: ", 0) == 0) out.push_back(line.substr(7));
    return out;
  }

  // Presses of a key, one per time, each held a tenth of a second.
  static std::string Press(const std::string& key, std::initializer_list<double> times) {
    std::string s;
    for (double t : times)
      s += std::to_string(t) + " key " + key + " down\n" + std::to_string(t + 0.1) + " key " + key + " up\n";
    return s;
  }

  test::TempDir dir;
  std::filesystem::path data = dir.path() / "data";
};

// The opening game time of a level in a run's log ("Level clock: LV1 opens
// at 9.383333"), or -1.
double LevelOpensAt(const std::string& log, const std::string& level) {
  const std::string tag = "Level clock: " + level + " opens at ";
  size_t at = log.find(tag);
  return at == std::string::npos ? -1 : std::stod(log.substr(at + tag.size()));
}

TEST_F(CampaignRunTest, FromTheTitleThroughTwoLevelsWithProgressKeptAcrossRuns) {
  // ---- run 1: title, loading, hub, story, map, LV1 won, rewards, shop --------------
  const std::string toTheMap = Press("Alpha1", {0.5}) +            // Play
                               Press("Alpha2", {5.0}) +            // hub: Levels, the story first
                               Press("Alpha1", {5.5, 6.0, 6.5}) +  // Story1's three pages
                               Press("Alpha1", {7.0, 7.5}) +       // Story2's two pages
                               // A mouse tap on level 1's icon (map x -15, y -1.5; camera
                               // at x -11, half height 5, on 640 x 360 pixels).
                               "8.5 click 176 126\n";
  // Level 1 is played along its route by the route bot, here in the test's
  // own engine from the same game time as in the run (the game steps 1/60 s
  // frames when headless, so both see the same course), and its inputs go
  // into the run's script.
  Result probe = Game(toTheMap, 10);
  ASSERT_EQ(probe.status, 0) << probe.err;
  const double opens = LevelOpensAt(probe.err, "LV1");
  ASSERT_GT(opens, 8.5) << probe.err;
  std::filesystem::remove_all(data);
  Engine engine;
  engine.SetBuildList(content::GameBuildList());
  while (engine.time() + 1e-9 < opens) engine.Step(1.0f / 60);
  engine.LoadSceneNow("LV1");
  test::RouteBot bot(engine, 1);
  ASSERT_EQ(bot.Play(95), test::RouteBot::State::Won) << bot.trouble;
  const double won = engine.time();
  std::string first = toTheMap + bot.script + Press("Alpha1", {won + 1.0}) +  // Double: the reward video
                      Press("Alpha2", {won + 2.5}) +                          // Collect, back to the hub
                      Press("Alpha3", {won + 7.5}) +                          // the upgrade room
                      Press("Alpha1", {won + 8.5});                           // +10 health for 1000 gold
  Result r = Game(first, won + 9.5);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> firstScenes = {"Title", "Loading", "MyHome",  "Story1", "Story2", "SelectLevel",
                                                "LV1",   "Win",     "Loading", "MyHome", "Shop"};
  EXPECT_EQ(Scenes(r.err), firstScenes) << r.err;
  EXPECT_NE(r.err.find("Level map: LV1 open; LV2 locked; LV3 locked; LV4 locked"), std::string::npos);
  EXPECT_NE(r.err.find("KV+观看激励视频"), std::string::npos);
  EXPECT_NE(r.err.find("KVvorta_onAdComplete:"), std::string::npos);
  EXPECT_EQ(Stored("Story"), "2");
  EXPECT_EQ(Stored("isFinished1"), "1");
  // Two stars: the route takes more than a third of the timer.
  EXPECT_EQ(Stored("startsCount1"), "2");
  EXPECT_EQ(Stored("LEVEL"), "2");
  EXPECT_EQ(Stored("HP"), "110");
  EXPECT_EQ(Stored("KillLeft"), std::to_string(-int(content::LevelCourse(1).crates.size())));
  // The level's play-time multiplier m sets the draws (gold 10m..500m, souls
  // 10m..50m); the reward video doubled both, so both are even and at least
  // twice the lowest draw. The health upgrade took 1000 of the gold.
  const int m = std::stoi(Stored("PlayTime"));
  const int gold = std::stoi(Stored("MONEY")) + 1000, souls = std::stoi(Stored("SOUL"));
  EXPECT_EQ(gold % 2, 0) << gold;
  EXPECT_EQ(souls % 2, 0) << souls;
  EXPECT_GE(gold, 20 * m);
  EXPECT_LE(gold, 1000 * m);
  EXPECT_GE(souls, 20 * m);
  EXPECT_LE(souls, 100 * m);

  // ---- between runs: souls granted with the tool ----------------------------------
  ASSERT_EQ(Tool({"prefs", "set", "SOUL", "900", "--as", "int"}).status, 0);

  // ---- run 2: unlock and equip character 1, the map, LV2 lost twice ---------------
  std::string second = Press("Alpha3", {0.5}) +  // hub: the upgrade room
                                                 // Tab from +10 health past stamina, Home, Wear Rook and
                                                 // Rook's EQUIP to Pip's unlock: 900 souls. His EQUIP
                                                 // takes the focus from the unlock that goes.
                       Press("Tab", {1.0, 1.15, 1.3, 1.45, 1.6}) + Press("Return", {1.8}) + Press("Return", {2.2}) +
                       Press("Alpha3", {2.5}) +  // home
                       Press("Alpha2", {3.5}) +  // Levels: now the map at once
                       // Drag the map to the left with the mouse.
                       "3.9 move 500 180\n4.0 mouse 0 down\n4.05 move 470 180\n4.1 move 430 180\n"
                       "4.15 move 390 180\n4.2 move 350 180\n4.25 move 310 180\n4.3 mouse 0 up\n" +
                       Press("Alpha2", {4.5}) +            // level 2 by its key
                       "5.5 key W down\n9.0 key W up\n" +  // into the first gap
                       Press("Alpha1", {9.5}) +            // Retry
                       Press("Alpha1", {16.0});            // and give up (shown after 5 s)
  r = Game(second, 18, "MyHome");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> secondScenes = {"MyHome", "Shop", "MyHome", "SelectLevel", "LV2", "LV2", "GameOver"};
  EXPECT_EQ(Scenes(r.err), secondScenes) << r.err;
  EXPECT_NE(r.err.find("Level map: LV1 finished (2 stars); LV2 open; LV3 locked; LV4 locked"), std::string::npos);
  EXPECT_NE(r.err.find("\nChetroi\n"), std::string::npos);
  EXPECT_EQ(Stored("SOUL"), "0");
  EXPECT_EQ(Stored("CharacterUnlock"), "1");
  EXPECT_EQ(Stored("Character"), "1");
  EXPECT_EQ(Stored("isFinished2"), "absent");
  // Where the dragged map stood when level 2 was chosen (it opened at x -11).
  Result cam = Tool({"prefs", "get", "currentCamPos", "--as", "vector3"});
  ASSERT_EQ(cam.status, 0) << cam.err;
  float camX = std::stof(cam.out.substr(cam.out.find('[') + 1));
  EXPECT_GT(camX, -10.0f) << cam.out;
  EXPECT_EQ(Stored("LEVEL"), "2");
}

}  // namespace
}  // namespace bh
