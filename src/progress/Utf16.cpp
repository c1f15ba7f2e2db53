/*
 * Measures UTF-8 text in UTF-16 units, one character at a time: Next sizes the character at the
 * front, and both public functions advance by what it reports.
 */
#include "progress/Utf16.h"

namespace bh::utf16 {

namespace {
// Bytes and UTF-16 units of the character at the start of s.
void Next(std::string_view s, size_t& bytes, size_t& units) {
  // Reads s[0] unconditionally, so callers must pass a non-empty view.
  auto b0 = static_cast<unsigned char>(s[0]);
  size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || n > s.size()) {
    bytes = 1;
    units = 1;
    return;
  }
  for (size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      bytes = 1;
      units = 1;
      return;
    }
  }
  bytes = n;
  // Four-byte characters lie above U+FFFF and need a surrogate pair; shorter ones fit in one unit.
  units = n == 4 ? 2 : 1;
}
}  // namespace

size_t Length(std::string_view utf8) {
  size_t units = 0;
  while (!utf8.empty()) {
    size_t b, u;
    Next(utf8, b, u);
    units += u;
    utf8.remove_prefix(b);
  }
  return units;
}

std::optional<size_t> BytesForUnits(std::string_view utf8, size_t units) {
  size_t taken = 0;
  while (units > 0) {
    if (taken >= utf8.size()) return std::nullopt;
    size_t b, u;
    Next(utf8.substr(taken), b, u);
    if (u > units) return std::nullopt;
    units -= u;
    taken += b;
  }
  return taken;
}

}  // namespace bh::utf16
