// blockhaven-tool [--data-dir DIR] COMMAND ARGS...
//
// The usual conventions: --help or -h (for the tool or after any command)
// prints to standard output and exits 0, --version prints the version, and
// a command line that cannot be run exits 2 with the usage on standard error.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Version.h"
#include "tool/ToolCommon.h"

namespace {

using bh::tool::Commands;
using bh::tool::Registered;

void PrintUsage(std::FILE* to, const std::vector<const Registered*>& commands) {
  std::fprintf(to, "usage: blockhaven-tool [--data-dir DIR] COMMAND ...\n");
  for (const Registered* c : commands) std::fprintf(to, "  %s\n", c->usage.c_str());
  if (commands.size() == Commands().size())
    std::fprintf(to,
                 "options: --data-dir DIR (default: the game's data folder), --help, --version\n"
                 "COMMAND --help shows that command's usage\n");
}

std::vector<const Registered*> All() {
  std::vector<const Registered*> out;
  for (auto& c : Commands()) out.push_back(&c);
  return out;
}

// The commands of a family ("prefs" gives prefs list, get, set, ...).
std::vector<const Registered*> Family(const std::string& family) {
  std::vector<const Registered*> out;
  for (auto& c : Commands())
    if (c.family == family || c.family.rfind(family + " ", 0) == 0) out.push_back(&c);
  return out;
}

int UsageError(const std::string& message, const std::vector<const Registered*>& commands) {
  std::fprintf(stderr, "blockhaven-tool: %s\n", message.c_str());
  PrintUsage(stderr, commands);
  return 2;
}

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

}  // namespace

int main(int argc, char** argv) {
  bh::tool::Context ctx;
  ctx.dataDir = bh::tool::DefaultDataDir();
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string a = argv[i];
    if (IsHelp(a)) {
      PrintUsage(stdout, All());
      return 0;
    }
    if (a == "--version") {
      std::printf("blockhaven-tool %s\n", bh::kVersion);
      return 0;
    }
    if (a == "--data-dir" || a.rfind("--data-dir=", 0) == 0) {
      std::string dir = a == "--data-dir" ? (i + 1 < argc ? argv[++i] : "") : a.substr(11);
      if (dir.empty()) return UsageError("--data-dir needs a folder", All());
      ctx.dataDir = dir;
      ctx.dataDirGiven = true;
      continue;
    }
    return UsageError("unknown option '" + a + "'", All());
  }
  if (i >= argc) return UsageError("no command given", All());
  const std::string family = argv[i++];
  for (; i < argc; ++i) ctx.args.emplace_back(argv[i]);

  // A command registers either a family ("settings") or a family and its
  // first word ("world info"); the longer name wins.
  const Registered* command = nullptr;
  bool consumedWord = false;
  if (!ctx.args.empty()) {
    const std::string two = family + " " + ctx.args.front();
    for (auto& c : Commands())
      if (c.family == two) command = &c, consumedWord = true;
  }
  if (!command)
    for (auto& c : Commands())
      if (c.family == family) command = &c;

  const std::vector<const Registered*> family_ = Family(family);
  bool helpAsked = false;
  for (const std::string& a : ctx.args) helpAsked |= IsHelp(a);
  if (helpAsked && (command || !family_.empty())) {
    PrintUsage(stdout, command ? std::vector<const Registered*>{command} : family_);
    return 0;
  }
  if (!command) {
    if (family_.empty()) return UsageError("unknown command '" + family + "'", All());
    if (ctx.args.empty()) return UsageError(family + " needs a command", family_);
    return UsageError("unknown " + family + " command '" + ctx.args.front() + "'", family_);
  }
  if (consumedWord) ctx.args.erase(ctx.args.begin());
  return command->fn(ctx);
}
