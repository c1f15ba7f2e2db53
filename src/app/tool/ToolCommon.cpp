#include "tool/ToolCommon.h"

#include <cstdlib>

namespace bh::tool {

std::vector<Registered>& Commands() {
  static std::vector<Registered> commands;
  return commands;
}

ToolCommand::ToolCommand(std::string family, std::string usage, CommandFn fn) {
  Commands().push_back({std::move(family), std::move(usage), std::move(fn)});
}

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/blockhaven";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/blockhaven";
  return "blockhaven-data";
}

}  // namespace bh::tool
