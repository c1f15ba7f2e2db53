#include "platform/backends/gl/PngWriter.h"

#include <cstring>

// Static to this file, so another copy of the writer elsewhere in the program
// cannot clash with this one.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace bh::gl {

bool WritePng(const std::string& path, int w, int h, const std::vector<Color32>& px, std::string& error) {
  if (w <= 0 || h <= 0 || px.size() < size_t(w) * size_t(h)) {
    error = "no picture to write to " + path;
    return false;
  }
  // PNG rows run top to bottom.
  std::vector<Color32> top(px.size());
  for (int y = 0; y < h; ++y)
    std::memcpy(&top[size_t(y) * size_t(w)], &px[size_t(h - 1 - y) * size_t(w)], size_t(w) * 4);
  if (!stbi_write_png(path.c_str(), w, h, 4, top.data(), w * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace bh::gl
