#include "tool/ToolCommon.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace bh::tool {

std::vector<Registered>& Commands() {
  static std::vector<Registered> commands;
  return commands;
}

ToolCommand::ToolCommand(std::string family, std::string usage, CommandFn fn) {
  Commands().push_back({std::move(family), std::move(usage), std::move(fn)});
}

std::optional<DataFolderLock> HoldDataFolder(const std::string& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  DataFolderLock lock = DataFolderLock::Acquire(dataDir);
  if (lock.state() == DataFolderLock::State::Busy) {
    std::fprintf(stderr, "blockhaven-tool: %s\n", kDataFolderBusyText);
    return std::nullopt;
  }
  // A folder where no lock file can be made (read-only, not a folder) is
  // no place a game runs either; the command then reports its own failure.
  return lock;
}

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/blockhaven";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/blockhaven";
  return "blockhaven-data";
}

}  // namespace bh::tool
