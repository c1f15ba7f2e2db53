// blockhaven-tool worlds     the player's worlds as one JSON array
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "tool/ToolCommon.h"
#include "world/WorldList.h"

namespace {

int Worlds(bh::tool::Context& ctx) {
  if (!ctx.args.empty()) {
    std::fprintf(stderr, "usage: blockhaven-tool worlds\n");
    return 2;
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const bh::worlds::WorldEntry& w : bh::worlds::List(ctx.dataDir)) {
    nlohmann::ordered_json j;
    j["id"] = w.id;
    j["name"] = w.name;
    // The path to hand to "world info" and "world map".
    j["file"] = w.saveFile().string();
    j["saved"] = w.saved;
    j["seed"] = w.seed >= 0 ? nlohmann::ordered_json(w.seed) : nlohmann::ordered_json(nullptr);
    j["lastPlayed"] = w.lastPlayed > 0 ? nlohmann::ordered_json(w.lastPlayed) : nlohmann::ordered_json(nullptr);
    if (!w.infoProblem.empty()) {
      j["problem"] = w.infoProblem;
      std::fprintf(stderr, "worlds: %s\n", w.infoProblem.c_str());
    }
    list.push_back(std::move(j));
  }
  // Names are the player's text: dump replaces broken UTF-8 rather than throwing.
  std::printf("%s\n", list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
  return 0;
}

bh::tool::ToolCommand worldsCmd("worlds", "worlds", Worlds);

}  // namespace
