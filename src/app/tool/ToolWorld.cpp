// blockhaven-tool world gen / world play: run the sandbox world headless.
//
//   world gen --seed S --width W --height H --out FILE
//     generates a world of W x H x W chunks through the world's own timed
//     chain with seed S and writes it as a save file.
//   world play --seed S --width W --height H --seconds T [--data-dir DIR]
//     runs the game's sandbox scene with a player standing still for T seconds of game time
//     at 60 frames a second, saves at quit and prints one JSON line a second.
//     Without --data-dir it plays in a fresh temporary folder, named in the
//     first line and removed at the end.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>

#include "content/scenes/SandboxScene.h"
#include "platform/engine/Engine.h"
#include "tool/ToolCommon.h"
#include "world/World.h"
#include "world/save/WorldSaveFile.h"

namespace bh::tool {
namespace {

namespace fs = std::filesystem;

// The largest world these commands build: the save file's own limit.
constexpr long long kMaxBlocks = 2048LL * 512 * 2048;

struct Options {
  std::map<std::string, std::string> values;
  std::string error;
};

Options ParseOptions(const std::vector<std::string>& args, std::initializer_list<const char*> known) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (std::find_if(known.begin(), known.end(), [&](const char* k) { return a == k; }) == known.end()) {
      o.error = "unknown argument '" + a + "'";
      return o;
    }
    if (i + 1 >= args.size()) {
      o.error = "missing value after " + a;
      return o;
    }
    o.values[a] = args[++i];
  }
  return o;
}

std::optional<long long> ParseInt(const std::string& s) {
  if (s.empty() || s.size() > 18) return std::nullopt;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  return std::stoll(s);
}

int Fail(const char* command, const std::string& message) {
  std::fprintf(stderr, "blockhaven-tool: %s: %s\n", command, message.c_str());
  return 1;
}

// A command line that cannot be run as given: status 2, as for every command.
int UsageError(const char* command, const std::string& message, const char* usage) {
  std::fprintf(stderr, "blockhaven-tool: %s: %s\nusage: blockhaven-tool %s\n", command, message.c_str(), usage);
  return 2;
}

constexpr const char* kGenUsage = "world gen --seed S --width W --height H --out FILE";
constexpr const char* kPlayUsage = "world play --seed S --width W --height H --seconds T [--data-dir DIR]";

struct WorldSize {
  int seed = 0, width = 0, height = 0;
};

// Reads --seed, --width and --height; returns an error text or "".
std::string ReadWorldSize(const Options& o, WorldSize& size) {
  for (const char* k : {"--seed", "--width", "--height"})
    if (!o.values.count(k)) return std::string("missing ") + k;
  auto seed = ParseInt(o.values.at("--seed"));
  auto width = ParseInt(o.values.at("--width"));
  auto height = ParseInt(o.values.at("--height"));
  if (!seed || *seed < 0 || *seed > 99999) return "--seed must be a whole number from 0 to 99999";
  if (!width || *width < 1 || *width > 128) return "--width must be a whole number of chunks from 1 to 128";
  if (!height || *height < 1 || *height > 32) return "--height must be a whole number of chunks from 1 to 32";
  const long long blocks = (*width * 16) * (*width * 16) * (*height * 16);
  if (blocks > kMaxBlocks) return "the world would be larger than a save file may hold";
  size = {int(*seed), int(*width), int(*height)};
  return "";
}

// Cues the spawn chain has yet to reach; the list itself is kept after a
// pass, so its length alone would count chunks long since spawned.
size_t WaitingCues(const World& world) {
  if (world.finishedGeneratingChunks) return 0;
  const size_t reached = size_t(std::max(world.counter, 0));
  return world.chunkSpawnCues.size() > reached ? world.chunkSpawnCues.size() - reached : 0;
}

// The game's own sandbox scene at the asked size, with a player standing
// still; a world never generated is made from the asked seed.
World& OpenGameSandbox(Engine& engine, const WorldSize& size) {
  engine.SetBuildList({{"World", content::SandboxSceneOfSize({size.width, size.height, 6.0f})}});
  content::SandboxLaunch launch;
  launch.chosenSeed = size.seed;
  engine.LoadSceneNow("World", launch);
  return *World::currentWorld.get();
}

// A fresh folder under the system's temporary folder, removed with this object.
struct ScratchFolder {
  fs::path path;
  std::string error;
  bool Make() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "blockhaven-world-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      error = pattern + ": " + std::strerror(errno);
      return false;
    }
    path = pattern;
    return true;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

int WorldGen(Context& ctx) {
  const char* cmd = "world gen";
  Options o = ParseOptions(ctx.args, {"--seed", "--width", "--height", "--out"});
  if (!o.error.empty()) return UsageError(cmd, o.error, kGenUsage);
  WorldSize size;
  if (auto e = ReadWorldSize(o, size); !e.empty()) return UsageError(cmd, e, kGenUsage);
  if (!o.values.count("--out")) return UsageError(cmd, "missing --out", kGenUsage);
  const fs::path out = o.values.at("--out");
  std::error_code ec;
  fs::path folder = out.has_parent_path() ? out.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) return Fail(cmd, "no such folder: " + folder.string());
  // The output may be a game's data folder: hold it as a game would, so a
  // running game's world is never replaced under it.
  std::optional<DataFolderLock> lock = HoldDataFolder(folder.string());
  if (!lock) return 1;
  // The world saves into a data folder of its own; a fresh one outside the
  // output's folder, so nothing of ours appears in a game's folder but the
  // finished file.
  ScratchFolder scratchFolder;
  if (!scratchFolder.Make()) return Fail(cmd, "cannot make a temporary data folder: " + scratchFolder.error);
  const fs::path scratch = scratchFolder.path;

  int rc = 0;
  {
    Engine engine;
    engine.SetDataPath(scratch);
    World& world = OpenGameSandbox(engine, size);
    // Run the chain until planting has scheduled the start chunks.
    bool planted = false;
    for (int frame = 0; frame < 60 * 30 && !planted; ++frame) {
      engine.Step(1.0f / 60.0f);
      planted = world.IsInvoking("GenerateStartChunks");
    }
    if (!planted) {
      rc = Fail(cmd, "the generation chain did not finish");
    } else {
      world.SaveWorld();
      for (auto& line : engine.log.lines())
        if (line.text.rfind("Failed to serialize", 0) == 0) rc = Fail(cmd, line.text);
    }
  }
  if (rc == 0) {
    const fs::path made = scratch / std::string(save::kSaveFileName);
    fs::rename(made, out, ec);
    if (ec == std::errc::cross_device_link) {
      // Another file system: the bytes go over through the atomic writer,
      // so the old file stays whole until the new one is complete.
      std::vector<uint8_t> bytes;
      std::string error;
      if (!save::ReadWholeFile(made, save::kMaxSaveFileBytes, bytes, error)) {
        rc = Fail(cmd, error);
      } else if (save::WriteResult w = save::WriteFileAtomically(out, bytes); !w) {
        rc = Fail(cmd, "cannot write " + out.string() + ": " + w.error);
      }
    } else if (ec) {
      rc = Fail(cmd, "cannot write " + out.string() + ": " + ec.message());
    }
  }
  if (rc == 0) {
    nlohmann::ordered_json j = {
        {"seed", size.seed}, {"dims", {size.width * 16, size.height * 16, size.width * 16}}, {"out", out.string()}};
    std::printf("%s\n", j.dump().c_str());
  }
  return rc;
}

int WorldPlay(Context& ctx) {
  const char* cmd = "world play";
  Options o = ParseOptions(ctx.args, {"--seed", "--width", "--height", "--seconds", "--data-dir"});
  if (!o.error.empty()) return UsageError(cmd, o.error, kPlayUsage);
  WorldSize size;
  if (auto e = ReadWorldSize(o, size); !e.empty()) return UsageError(cmd, e, kPlayUsage);
  if (!o.values.count("--seconds")) return UsageError(cmd, "missing --seconds", kPlayUsage);
  auto seconds = ParseInt(o.values.at("--seconds"));
  if (!seconds || *seconds < 1 || *seconds > 24 * 3600)
    return UsageError(cmd, "--seconds must be a whole number from 1 to 86400", kPlayUsage);
  // A run of this command is a test drive: unless told which folder to use
  // it never goes near the player's own, whose world it would replace.
  std::error_code ec;
  fs::path dataDir;
  std::optional<DataFolderLock> lock;
  ScratchFolder scratch;
  if (o.values.count("--data-dir") || ctx.dataDirGiven) {
    dataDir = o.values.count("--data-dir") ? o.values.at("--data-dir") : ctx.dataDir;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir, ec)) return Fail(cmd, "cannot use data folder " + dataDir.string());
    lock = HoldDataFolder(dataDir.string());
    if (!lock) return 1;
  } else {
    if (!scratch.Make()) return Fail(cmd, "cannot make a temporary data folder: " + scratch.error);
    dataDir = scratch.path;
    std::printf("%s\n", nlohmann::ordered_json({{"dataDir", dataDir.string()}}).dump().c_str());
    std::fflush(stdout);
  }

  Engine engine;
  engine.SetDataPath(dataDir);
  World& world = OpenGameSandbox(engine, size);
  const long framesPerSecond = 60;
  double longest = 0.0;
  for (long frame = 1; frame <= *seconds * framesPerSecond; ++frame) {
    world.worldCodeSeconds = 0.0;
    engine.Step(1.0f / float(framesPerSecond));
    longest = std::max(longest, world.worldCodeSeconds);
    if (frame % framesPerSecond == 0) {
      nlohmann::ordered_json j = {{"time", frame / framesPerSecond},
                                  {"chunks", world.chunks.Count()},
                                  {"cues", WaitingCues(world)},
                                  {"worldInitialized", world.worldInitialized},
                                  {"longestWorldFrameMs", std::round(longest * 1e4) / 10.0}};
      std::printf("%s\n", j.dump().c_str());
      std::fflush(stdout);
      longest = 0.0;
    }
  }
  engine.Quit();
  for (auto& line : engine.log.lines())
    if (line.text.rfind("Failed to serialize", 0) == 0) return Fail(cmd, line.text);
  return 0;
}

ToolCommand genCmd("world gen", kGenUsage, WorldGen);
ToolCommand playCmd("world play", kPlayUsage, WorldPlay);

}  // namespace
}  // namespace bh::tool
