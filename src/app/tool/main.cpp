// blockhaven-tool [--data-dir DIR] FAMILY ARGS...
#include <cstdio>
#include <cstring>
#include <string>

#include "tool/ToolCommon.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: blockhaven-tool [--data-dir DIR] COMMAND ...\n");
  for (auto& c : bh::tool::Commands()) std::fprintf(stderr, "  %s\n", c.usage.c_str());
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  bh::tool::Context ctx;
  ctx.dataDir = bh::tool::DefaultDataDir();
  int i = 1;
  while (i < argc && std::strncmp(argv[i], "--", 2) == 0) {
    if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
      ctx.dataDir = argv[i + 1];
      ctx.dataDirGiven = true;
      i += 2;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      Usage();
      return 0;
    } else {
      return Usage();
    }
  }
  if (i >= argc) return Usage();
  std::string family = argv[i++];
  for (; i < argc; ++i) ctx.args.emplace_back(argv[i]);
  // A command registers either a family ("prefs") or a family and its first
  // word ("world info"); the longer name wins.
  if (!ctx.args.empty()) {
    std::string two = family + " " + ctx.args.front();
    for (auto& c : bh::tool::Commands()) {
      if (c.family == two) {
        ctx.args.erase(ctx.args.begin());
        return c.fn(ctx);
      }
    }
  }
  for (auto& c : bh::tool::Commands())
    if (c.family == family) return c.fn(ctx);
  std::fprintf(stderr, "blockhaven-tool: unknown command '%s'\n", family.c_str());
  return Usage();
}
