// The game's icon: the web app's icon files are exactly what the asset code
// draws (run `blockhaven-tool icon 192 web/page/icons/icon-192.png`, and 512,
// after changing it), and the picture is a block on its square.
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <string>

#include "content/assets/BlockAtlas.h"

namespace bh {
namespace {

TEST(AppIconTest, TheWebIconsAreTheAssetCodesPicture) {
  const auto atlas = assets::MakeBlockAtlas();
  for (int size : {192, 512}) {
    const std::string path = std::string(BH_SOURCE_DIR) + "/web/page/icons/icon-" + std::to_string(size) + ".png";
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr) << path;
    const std::vector<Color32> drawn = assets::MakeAppIcon(*atlas, size);
    ASSERT_EQ(w, size);
    ASSERT_EQ(h, size);
    size_t differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = px + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;  // the file is top row first
        const Color32& d = drawn[size_t(y) * size_t(w) + size_t(x)];
        if (p[0] != d.r || p[1] != d.g || p[2] != d.b || p[3] != d.a) ++differ;
      }
    stbi_image_free(px);
    EXPECT_EQ(differ, 0u) << path << " is not what MakeAppIcon draws: write it again with blockhaven-tool icon";
  }
}

TEST(AppIconTest, ABlockOnARoundedSquare) {
  const auto atlas = assets::MakeBlockAtlas();
  const int s = 128;
  const std::vector<Color32> icon = assets::MakeAppIcon(*atlas, s);
  auto at = [&](int x, int y) { return icon[size_t(y) * s + size_t(x)]; };
  EXPECT_EQ(at(0, 0).a, 0) << "the corners are cut round";
  EXPECT_EQ(at(s - 1, s - 1).a, 0);
  EXPECT_EQ(at(s / 2, 2).a, 255) << "the square's edges are filled";
  // The top face is grass (green above red and blue), the sides soil, and
  // the right side darker than the left.
  const Color32 top = at(s / 2, s * 3 / 4), left = at(s * 3 / 10, s * 2 / 5), right = at(s * 7 / 10, s * 2 / 5);
  EXPECT_GT(top.g, top.r);
  EXPECT_GT(top.g, top.b);
  EXPECT_GT(left.r, left.b);
  EXPECT_LT(int(right.r) + right.g + right.b, int(left.r) + left.g + left.b + 60);
  EXPECT_EQ(assets::MakeAppIcon(*atlas, s), icon) << "the same picture every time";
}

}  // namespace
}  // namespace bh
