// blockhaven-tool settings [--json] [OVERRIDES...]: the settings the game would
// run with (defaults, <data>/settings.cfg, then the same command-line
// overrides). A refused override fails the command, as it fails the game.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/backends/settings/Settings.h"
#include "platform/core/TextSafety.h"
#include "platform/engine/Engine.h"
#include "tool/ToolCommon.h"

namespace {

int ShowSettings(bh::tool::Context& ctx) {
  bh::Engine engine;
  engine.log.sink = [](const bh::LogLine& l) { std::fprintf(stderr, "%s\n", l.text.c_str()); };
  std::vector<std::string> rest;
  auto settings = bh::InstallSettings(engine, ctx.dataDir, ctx.args, &rest);
  bool json = false;
  for (const std::string& a : rest) {
    if (a == "--json") {
      json = true;
      continue;
    }
    std::fprintf(stderr, "settings: unknown argument '%s'\n", a.c_str());
    return 2;
  }
  if (settings->commandLineErrors() > 0) return 2;
  if (json) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const bh::SettingRule& rule : bh::SettingRules()) {
      // A value from the file or the command line may be any bytes; JSON
      // carries only UTF-8.
      out[rule.key] = {{"value", bh::text::EscapeInvalidUtf8(settings->Get(rule.key))},
                       {"default", rule.defaultValue},
                       {"accepts", rule.Accepts()}};
    }
    std::printf("%s\n", out.dump(2).c_str());
    return 0;
  }
  for (const bh::SettingRule& rule : bh::SettingRules())
    std::printf("%s = %s\n", rule.key.c_str(), settings->Get(rule.key).c_str());
  return 0;
}

bh::tool::ToolCommand cmd("settings", "settings [--json] [--set KEY=VALUE | --host NAME | ...]  effective settings",
                          ShowSettings);

}  // namespace
