// blockhaven-tool world info FILE     the save record as one JSON object
// blockhaven-tool world map FILE --out PNG   a top-down picture of the saved world
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// Static so no other part of the program that also bundles the writer clashes with ours.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "tool/ToolCommon.h"
#include "world/save/ResumeRecord.h"
#include "world/save/Sha256.h"
#include "world/save/TopDownMap.h"
#include "world/save/WorldSaveFile.h"

namespace {

// Floats printed as their shortest text, so 0.1f shows as 0.1 rather than
// the digits of the double it widens to.
nlohmann::ordered_json Real(float v) {
  if (!std::isfinite(v)) return nullptr;  // JSON has no NaN or infinity
  char buf[32];
  // With no format or precision given, to_chars writes the fewest digits that read back as the
  // same float, and 32 bytes hold any of these. The text is not null-terminated, so the string is
  // cut at r.ptr. A whole value such as 5.0f becomes "5" and so prints as 5, not 5.0.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return nlohmann::ordered_json::parse(std::string(buf, r.ptr));
}

// Prints its own message on failure, so callers only return 1. The output record is written on
// success alone.
bool Load(const char* command, const std::string& file, bh::WorldData& out) {
  auto r = bh::save::LoadWorldFile(file);
  if (r.status == bh::save::LoadStatus::Missing) {
    std::fprintf(stderr, "blockhaven-tool: %s: no such file: %s\n", command, file.c_str());
    return false;
  }
  if (r.status == bh::save::LoadStatus::Failed) {
    std::fprintf(stderr, "blockhaven-tool: %s: cannot read %s: %s\n", command, file.c_str(), r.error.c_str());
    return false;
  }
  // The data is dereferenced only once both failing states have returned.
  out = std::move(*r.data);
  return true;
}

int Info(bh::tool::Context& ctx) {
  if (ctx.args.size() != 1) {
    std::fprintf(stderr, "usage: blockhaven-tool world info FILE\n");
    return 2;
  }
  bh::WorldData d;
  if (!Load("world info", ctx.args[0], d)) return 1;
  nlohmann::ordered_json j;
  j["hasMap"] = d.map.has_value();
  if (d.map) {
    j["dims"] = {d.map->x, d.map->y, d.map->z};
    j["mapSha256"] = bh::save::Sha256::Hex(d.map->blocks);
  } else {
    j["dims"] = nullptr;
    j["mapSha256"] = nullptr;
  }
  j["xPos"] = Real(d.xPos);
  j["yPos"] = Real(d.yPos);
  j["zPos"] = Real(d.zPos);
  j["playerYRot"] = Real(d.playerYRot);
  j["playerXRot"] = Real(d.playerXRot);
  j["hotbar"] = nlohmann::ordered_json::array();
  for (uint8_t b : d.hotbar) j["hotbar"].push_back(b);
  j["curHotbarSlot"] = d.curHotbarSlot;
  j["music"] = d.music;
  j["gMode"] = d.gMode;
  j["invertMouse"] = d.invertMouse;
  // Where the player left this world, when the record lies beside the file
  // (a file on its own, such as a fixture, has none and shows none).
  const std::filesystem::path resumePath = std::filesystem::path(ctx.args[0]).parent_path() / bh::save::kResumeFileName;
  std::string resumeError;
  if (auto r = bh::save::ReadResumeFile(resumePath, resumeError)) {
    nlohmann::ordered_json rj;
    rj["position"] = r->position
                         ? nlohmann::ordered_json{Real(r->position->x), Real(r->position->y), Real(r->position->z)}
                         : nlohmann::ordered_json();
    rj["yaw"] = r->yaw ? Real(*r->yaw) : nlohmann::ordered_json();
    rj["slot"] = r->slot ? nlohmann::ordered_json(*r->slot) : nlohmann::ordered_json();
    for (const auto& [key, value] : r->other) rj[key] = value;
    j["resume"] = rj;
  } else if (!resumeError.empty()) {
    j["resume"] = {{"error", resumeError}};
  }
  std::printf("%s\n", j.dump().c_str());
  return 0;
}

// Takes FILE and --out PNG in either order; a repeated --out keeps the last value.
int Map(bh::tool::Context& ctx) {
  std::string file, out;
  for (size_t i = 0; i < ctx.args.size(); ++i) {
    if (ctx.args[i] == "--out" && i + 1 < ctx.args.size()) {
      out = ctx.args[++i];
    } else if (file.empty() && ctx.args[i].rfind("--", 0) != 0) {
      file = ctx.args[i];
    } else {
      // An empty file name marks a bad command line for the check below. A trailing --out without
      // a value also lands here, since the branch above refuses names that begin with "--".
      file.clear();
      break;
    }
  }
  if (file.empty() || out.empty()) {
    std::fprintf(stderr, "usage: blockhaven-tool world map FILE --out PNG\n");
    return 2;
  }
  bh::WorldData d;
  if (!Load("world map", file, d)) return 1;
  if (!d.map) {
    std::fprintf(stderr, "blockhaven-tool: world map: %s holds no block array (a new world is generated from it)\n",
                 file.c_str());
    return 1;
  }
  if (d.map->x <= 0 || d.map->y <= 0 || d.map->z <= 0) {
    std::fprintf(stderr, "blockhaven-tool: world map: the block array of %s is empty\n", file.c_str());
    return 1;
  }
  bh::save::RgbImage img = bh::save::RenderTopDown(*d.map);
  // The last argument is the row length in bytes: three per pixel with no padding, so 512 pixels
  // make 1536. A zero result means failure.
  if (!stbi_write_png(out.c_str(), img.width, img.height, 3, img.rgb.data(), img.width * 3)) {
    std::fprintf(stderr, "blockhaven-tool: world map: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("wrote %s (%d x %d)\n", out.c_str(), img.width, img.height);
  return 0;
}

bh::tool::ToolCommand infoCmd("world info", "world info FILE", Info);
bh::tool::ToolCommand mapCmd("world map", "world map FILE --out PNG", Map);

}  // namespace
