// blockhaven-tool icon SIZE FILE.png   the game's icon drawn at SIZE pixels
// (the web app's icons and the desktop package's come from here).
#include <cstdio>
#include <string>

#include "content/assets/BlockAtlas.h"
#include "platform/backends/gl/PngWriter.h"
#include "tool/ToolCommon.h"

namespace {

int Icon(bh::tool::Context& ctx) {
  int size = 0;
  if (ctx.args.size() == 2) {
    try {
      size_t used = 0;
      size = std::stoi(ctx.args[0], &used);
      if (used != ctx.args[0].size()) size = 0;
    } catch (...) {
      size = 0;
    }
  }
  if (size < 16 || size > 4096) {
    std::fprintf(stderr, "usage: blockhaven-tool icon SIZE FILE.png   (SIZE 16 to 4096)\n");
    return 2;
  }
  const auto atlas = bh::assets::MakeBlockAtlas();
  std::string error;
  if (!bh::gl::WritePng(ctx.args[1], size, size, bh::assets::MakeAppIcon(*atlas, size), error)) {
    std::fprintf(stderr, "icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

bh::tool::ToolCommand iconCmd("icon", "icon SIZE FILE.png", Icon);

}  // namespace
