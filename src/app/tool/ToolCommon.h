// Command registry of blockhaven-tool. Each tool_<area>.cpp registers its
// command family with a static ToolCommand object.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/DataFolderLock.h"

namespace bh::tool {

struct Context {
  std::string dataDir;            // --data-dir, or the game's default folder
  bool dataDirGiven = false;      // --data-dir was on the command line
  std::vector<std::string> args;  // after the family name
};

// Exit codes: 0 success, 1 failure, 2 usage error.
using CommandFn = std::function<int(Context&)>;

struct ToolCommand {
  ToolCommand(std::string family, std::string usage, CommandFn fn);
};

struct Registered {
  std::string family;
  std::string usage;
  CommandFn fn;
};
std::vector<Registered>& Commands();

// For commands that change the data folder: takes the game's lock on it for
// the rest of the command, so the tool never writes under a running game.
// Nothing (and the refusal on stderr) when the game holds it, or when the
// lock cannot be taken in a folder this process could write.
std::optional<DataFolderLock> HoldDataFolder(const std::string& dataDir);

// The game's default data folder: $XDG_DATA_HOME/blockhaven or ~/.local/share/blockhaven.
std::string DefaultDataDir();

}  // namespace bh::tool
