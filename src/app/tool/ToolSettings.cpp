// blockhaven-tool settings [OVERRIDES...]: the settings the game would run
// with (defaults, <data>/settings.cfg, then the same command-line overrides).
#include <cstdio>

#include "platform/Engine.h"
#include "platform/settings/Settings.h"
#include "tool/ToolCommon.h"

namespace {

int ShowSettings(bh::tool::Context& ctx) {
  bh::Engine engine;
  engine.log.sink = [](const bh::LogLine& l) { std::fprintf(stderr, "%s\n", l.text.c_str()); };
  std::vector<std::string> rest;
  auto settings = bh::InstallSettings(engine, ctx.dataDir, ctx.args, &rest);
  if (!rest.empty()) {
    std::fprintf(stderr, "settings: unknown argument '%s'\n", rest.front().c_str());
    return 2;
  }
  for (auto& [key, value] : settings->Values()) std::printf("%s = %s\n", key.c_str(), value.c_str());
  return 0;
}

bh::tool::ToolCommand cmd("settings", "settings [--set KEY=VALUE | --host NAME | ...]  effective settings",
                          ShowSettings);

}  // namespace
