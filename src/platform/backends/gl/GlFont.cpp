#include "platform/backends/gl/GlFont.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace bh::gl {

struct GlFont::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

namespace {
const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    // Chinese and other scripts DejaVu lacks.
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
      out.push_back(0xFFFD);  // a broken byte shows as the replacement mark, the rest still reads
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    i += ok ? size_t(len) : 1;
  }
  return out;
}

uint8_t B(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

GlFont::GlFont(Log& log) : log_(log) {
  // The first font found sets the metrics; the fallbacks after it are read
  // only when a glyph none of the fonts read so far has is asked for (the
  // Chinese one alone is megabytes, and most screens never need it).
  while (nextFile_ < std::size(kFontFiles) && fonts_.empty()) ReadNextFont();
  if (fonts_.empty()) log_.Error("renderer: no interface font found (install fonts-dejavu-core); text is not drawn");
  atlas_.assign(size_t(kAtlasSize) * kAtlasSize, 0);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, atlas_.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlFont::~GlFont() { glDeleteTextures(1, &texture_); }

bool GlFont::ReadNextFont() {
  if (nextFile_ >= std::size(kFontFiles)) return false;
  return ReadFont(kFontFiles[nextFile_++]);
}

bool GlFont::AddFontFile(const std::string& path) {
  while (nextFile_ < std::size(kFontFiles)) ReadNextFont();  // the list's fonts keep their precedence
  if (!ReadFont(path.c_str())) return false;
  std::fill(atlas_.begin(), atlas_.end(), 0);
  glyphs_.clear();
  penX_ = penY_ = 1;
  rowH_ = 0;
  dirty_ = true;
  return true;
}

bool GlFont::ReadFont(const char* path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return false;  // not installed: the next one is tried
  auto face = std::make_unique<Face>();
  // In one read: reading a font a byte at a time was a good part of the
  // title's start.
  const std::streamoff size = f.tellg();
  bool read = size > 0;
  if (read) {
    face->data.resize(size_t(size));
    f.seekg(0);
    read = bool(f.read(reinterpret_cast<char*>(face->data.data()), size));
  }
  const int offset = read ? stbtt_GetFontOffsetForIndex(face->data.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    log_.Error(std::string("renderer: font ") + path + " could not be read; skipped");
    return false;
  }
  fonts_.push_back(std::move(face));
  return true;
}

const GlFont::Glyph& GlFont::GetGlyph(uint32_t cp, int px) {
  uint64_t key = (uint64_t(cp) << 16) | uint64_t(px & 0xffff);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  // The first font, in the order of the files, that has the glyph; the main
  // font draws its missing-glyph box when none has it.
  Face* face = nullptr;
  for (auto& f : fonts_)
    if (stbtt_FindGlyphIndex(&f->info, int(cp))) {
      face = f.get();
      break;
    }
  while (!face && nextFile_ < std::size(kFontFiles))
    if (ReadNextFont() && stbtt_FindGlyphIndex(&fonts_.back()->info, int(cp))) face = fonts_.back().get();
  if (!face && onGlyphMissing && cp >= 0x20 && cp != 0xFFFD) onGlyphMissing();
  if (!face) face = fonts_.front().get();
  float scale = stbtt_ScaleForPixelHeight(&face->info, float(px));
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&face->info, int(cp), &adv, &lsb);
  g.advance = float(adv) * scale;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBitmapBox(&face->info, int(cp), scale, scale, &x0, &y0, &x1, &y1);
  g.w = x1 - x0;
  g.h = y1 - y0;
  g.xoff = float(x0);
  g.yoff = float(-y1);  // bottom of the bitmap, y up from the baseline
  if (g.w > 0 && g.h > 0 && g.w < kAtlasSize / 2 && g.h < kAtlasSize / 2) {
    if (penX_ + g.w + 1 >= kAtlasSize) {
      penX_ = 1;
      penY_ += rowH_ + 1;
      rowH_ = 0;
    }
    if (penY_ + g.h + 1 >= kAtlasSize) {
      // Full: start over. Text drawn this frame may flicker once; long runs
      // with many sizes stay bounded.
      std::fill(atlas_.begin(), atlas_.end(), 0);
      glyphs_.clear();
      penX_ = penY_ = 1;
      rowH_ = 0;
    }
    std::vector<unsigned char> bmp(size_t(g.w) * size_t(g.h));
    stbtt_MakeCodepointBitmap(&face->info, bmp.data(), g.w, g.h, g.w, scale, scale, int(cp));
    g.x = penX_;
    g.y = penY_;
    // The bitmap's first row is the glyph's top; atlas rows count up.
    for (int r = 0; r < g.h; ++r)
      std::copy_n(&bmp[size_t(r) * size_t(g.w)], g.w, &atlas_[size_t(g.y + g.h - 1 - r) * kAtlasSize + size_t(g.x)]);
    penX_ += g.w + 1;
    rowH_ = std::max(rowH_, g.h);
    dirty_ = true;
  } else {
    g.w = g.h = 0;
  }
  return glyphs_.emplace(key, g).first->second;
}

float GlFont::Measure(const std::string& line, float pixelSize) {
  if (!ok()) return 0;
  int px = std::max(1, int(std::lround(pixelSize)));
  float w = 0;
  for (uint32_t cp : DecodeUtf8(line)) w += GetGlyph(cp, px).advance;
  return w;
}

void GlFont::Layout(const std::string& text, float pixelSize, Rect rect, TextAnchor anchor, Color color,
                    std::vector<UiVertex>& out) {
  if (!ok() || text.empty()) return;
  int px = std::max(1, int(std::lround(pixelSize)));
  const stbtt_fontinfo& main = fonts_.front()->info;
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&main, &asc, &desc, &gap);
  float scale = stbtt_ScaleForPixelHeight(&main, float(px));
  float ascent = float(asc) * scale, lineH = float(asc - desc + gap) * scale;

  // Break into lines: hard breaks, then words that would overflow the rect.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    std::string cur;
    size_t p = 0;
    while (p <= para.size()) {
      size_t sp = para.find(' ', p);
      std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
      std::string trial = cur.empty() ? word : cur + " " + word;
      if (!cur.empty() && rect.width > 0 && Measure(trial, float(px)) > rect.width) {
        lines.push_back(cur);
        cur = word;
      } else {
        cur = trial;
      }
      if (sp == std::string::npos) break;
      p = sp + 1;
    }
    lines.push_back(cur);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }

  int a = int(anchor);
  int col = a % 3, row = a / 3;  // column: left/centre/right; row: upper/middle/lower
  float blockH = lineH * float(lines.size());
  float top = row == 0 ? rect.y + rect.height : row == 1 ? rect.y + (rect.height + blockH) * 0.5f : rect.y + blockH;
  uint8_t r = B(color.r), g = B(color.g), b = B(color.b), al = B(color.a);
  const float inv = 1.0f / float(kAtlasSize);
  for (size_t li = 0; li < lines.size(); ++li) {
    float width = Measure(lines[li], float(px));
    float x = col == 0 ? rect.x : col == 1 ? rect.x + (rect.width - width) * 0.5f : rect.x + rect.width - width;
    x = std::floor(x + 0.5f);
    float baseline = std::floor(top - ascent - lineH * float(li) + 0.5f);
    for (uint32_t cp : DecodeUtf8(lines[li])) {
      const Glyph& gl = GetGlyph(cp, px);
      if (gl.w > 0) {
        float x0 = x + gl.xoff, y0 = baseline + gl.yoff, x1 = x0 + float(gl.w), y1 = y0 + float(gl.h);
        float u0 = float(gl.x) * inv, v0 = float(gl.y) * inv, u1 = float(gl.x + gl.w) * inv,
              v1 = float(gl.y + gl.h) * inv;
        UiVertex q[6] = {{x0, y0, u0, v0, r, g, b, al}, {x0, y1, u0, v1, r, g, b, al}, {x1, y1, u1, v1, r, g, b, al},
                         {x0, y0, u0, v0, r, g, b, al}, {x1, y1, u1, v1, r, g, b, al}, {x1, y0, u1, v0, r, g, b, al}};
        out.insert(out.end(), q, q + 6);
      }
      x += gl.advance;
    }
  }
}

void GlFont::Flush() {
  if (!dirty_) return;
  dirty_ = false;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasSize, kAtlasSize, GL_RED, GL_UNSIGNED_BYTE, atlas_.data());
}

}  // namespace bh::gl
