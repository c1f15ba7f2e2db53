// The game's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bh::game {

struct ScreenshotRequest {
  double time = 0;
  std::string path;
};

struct GameOptions {
  std::string scene;  // empty: the first of the build list
  std::string dataDir;
  std::string host = "none";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool headless = false;
  // Headless and screenshot runs hide marks that come and go (a run's
  // pictures match another's) unless asked to show them.
  bool showMarks = false;
  std::string script;
  std::vector<ScreenshotRequest> screenshots;
  double quitAfter = -1;
  // Where to write every frame's time and their summary when the game ends.
  std::string frameStats;
  // Starts the shared generator here instead of at a fresh random point, so a
  // run (a fresh sandbox world included) can be repeated.
  std::optional<int32_t> seed;
  bool help = false;
  bool version = false;
};

const char* Usage();

// False with `error` set for an unknown option or a bad value.
bool ParseGameOptions(const std::vector<std::string>& args, GameOptions& out, std::string& error);

}  // namespace bh::game
