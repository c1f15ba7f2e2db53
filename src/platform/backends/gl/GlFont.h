// Interface text: glyphs rasterised with stb_truetype from DejaVu Sans (and a
// fallback font for scripts it lacks, such as Chinese, where one is
// installed, read the first time it is needed) into one grey atlas, baked on
// first use per size.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/Components.h"

namespace bh::gl {

struct UiVertex {
  float x, y, u, v;
  uint8_t r, g, b, a;
};

class GlFont {
 public:
  static constexpr int kAtlasSize = 1024;
  explicit GlFont(Log& log);
  ~GlFont();
  GlFont(const GlFont&) = delete;
  GlFont& operator=(const GlFont&) = delete;
  bool ok() const { return !fonts_.empty(); }
  // How many font files have been read so far.
  size_t fontsRead() const { return fonts_.size(); }
  GLuint texture() const { return texture_; }

  // Appends the quads of `text` laid out in `rect` (pixels, origin bottom
  // left): lines broken at '\n' and at spaces where a line would overflow.
  void Layout(const std::string& text, float pixelSize, Rect rect, TextAnchor anchor, Color color,
              std::vector<UiVertex>& out);
  // Width of one line in pixels.
  float Measure(const std::string& line, float pixelSize);
  // Uploads glyphs baked since the last call.
  void Flush();
  // Reads one more font after those on the list (the browser fetches its
  // full fallback font only when a typed character needs it); the glyphs
  // drawn so far are baked again, so those that showed the box get theirs.
  bool AddFontFile(const std::string& path);
  // Called when a character none of the fonts has is first asked for.
  std::function<void()> onGlyphMissing;

 private:
  struct Face;
  struct Glyph {
    float advance = 0, xoff = 0, yoff = 0;  // pixels; yoff from the baseline, up
    int x = 0, y = 0, w = 0, h = 0;         // in the atlas
  };
  const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
  // Reads the next font file on the list; false when there is none or it
  // cannot be read.
  bool ReadNextFont();
  bool ReadFont(const char* path);
  std::vector<std::unique_ptr<Face>> fonts_;
  size_t nextFile_ = 0;  // the next font file not tried yet
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<uint8_t> atlas_;
  int penX_ = 1, penY_ = 1, rowH_ = 0;
  bool dirty_ = false;
  GLuint texture_ = 0;
  Log& log_;
};

}  // namespace bh::gl
