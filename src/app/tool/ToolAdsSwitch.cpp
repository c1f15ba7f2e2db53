// blockhaven-tool ads switch ID [OVERRIDES...]: fetches one switch record from
// the configured switch service, as the ad manager does at start-up, and
// prints what the game would store.
#include <chrono>
#include <cstdio>
#include <thread>

#include "ads/AdsMgr.h"
#include "ads/OAControl.h"
#include "app/Backends.h"
#include "platform/backends/settings/Settings.h"
#include "platform/engine/Engine.h"
#include "tool/ToolCommon.h"

namespace {

int FetchSwitch(bh::tool::Context& ctx) {
  if (ctx.args.empty()) {
    std::fprintf(stderr, "usage: blockhaven-tool ads switch ID [--switch-host HOST] [--ca-bundle PEM]\n");
    return 2;
  }
  std::string id = ctx.args.front();
  std::vector<std::string> overrides(ctx.args.begin() + 1, ctx.args.end());
  bh::Engine engine;
  engine.log.sink = [](const bh::LogLine& l) {
    std::fprintf(stderr, "%s%s\n", l.level == bh::LogLevel::Error ? "error: " : "", l.text.c_str());
  };
  std::vector<std::string> rest;
  auto settings = bh::InstallSettings(engine, ctx.dataDir, overrides, &rest);
  if (!rest.empty()) {
    std::fprintf(stderr, "ads switch: unknown argument '%s'\n", rest.front().c_str());
    return 2;
  }
  if (settings->commandLineErrors() > 0) return 2;
  auto web = bh::InstallCurlWebClient(engine, bh::CurlOptionsFrom(*settings));
  // The request routine lives on an ad manager's object, as in the game; kept
  // disabled so its own start-up fetch does not run.
  engine.CreateObject("ads").AddComponent<bh::AdsMgr>().SetEnabled(false);
  bh::OAControl::Reset();
  bh::OAControl::ins().InitOpenId(id);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    engine.Step(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (web->activeCount() > 0 && std::chrono::steady_clock::now() < deadline);
  engine.Step(0.02f);
  const bh::OpenIdDescItem* r = bh::OAControl::ins().GetOpenIdItem(id);
  if (!r) {
    std::fprintf(stderr, "ads switch: no record for %s\n", id.c_str());
    return 1;
  }
  std::printf("id = %d\nis_free = %d\ninterval = %g\nis_in_time = %d\n", r->id, r->is_free, r->interval, r->is_in_time);
  return 0;
}

bh::tool::ToolCommand cmd("ads switch", "ads switch ID [--switch-host HOST] [--ca-bundle PEM]  fetch a switch record",
                          FetchSwitch);

}  // namespace
