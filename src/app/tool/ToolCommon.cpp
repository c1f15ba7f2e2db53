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
  if (lock.held()) return lock;
  // A folder this process cannot write at all needs no lock to be safe from
  // us: the command's own writes fail there and it says so.
  std::string why;
  if (!DataFolderLock::CanWriteFolder(dataDir, why)) return lock;
  // Anywhere else an unheld lock would let the command write beside a
  // running game.
  std::fprintf(stderr, "blockhaven-tool: cannot lock the data folder %s (%s); nothing is changed there\n",
               dataDir.c_str(), lock.error().c_str());
  return std::nullopt;
}

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/blockhaven";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/blockhaven";
  return "blockhaven-data";
}

}  // namespace bh::tool
