/*
 * Converts bytes to padded Base64 and back, using one alphabet string and a reverse table built
 * from it at compile time. Both directions handle whole groups in a loop and treat the last,
 * possibly padded, group separately.
 */
#include "progress/Base64.h"

#include <array>

namespace bh::base64 {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Entries outside the alphabet stay -1, and that includes '=', so padding in a wrong place fails
// like any other bad character.
constexpr std::array<std::int8_t, 256> MakeTable() {
  std::array<std::int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr auto kTable = MakeTable();
}  // namespace

std::string Encode(const std::vector<std::uint8_t>& bytes) {
  // Filling with '=' up front means the tail only overwrites the characters it has: 4 bytes give 8
  // characters, the last two left as padding.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* o = out.data();
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, o += 4) {
    unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    o[0] = kAlphabet[(v >> 18) & 63];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = bytes[i] << 16;
    if (rest == 2) v |= bytes[i + 1] << 8;
    o[0] = kAlphabet[(v >> 18) & 63];
    o[1] = kAlphabet[(v >> 12) & 63];
    if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  // The length is a non-zero multiple of four here, so the second-last character exists.
  if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<std::uint8_t> out(text.size() / 4 * 3 - pad);
  size_t o = 0;
  // Whole groups first; the last group may carry the padding.
  size_t full = text.empty() ? 0 : text.size() - 4;
  for (size_t i = 0; i < full; i += 4, o += 3) {
    int a = kTable[static_cast<unsigned char>(text[i])], b = kTable[static_cast<unsigned char>(text[i + 1])];
    int c = kTable[static_cast<unsigned char>(text[i + 2])], d = kTable[static_cast<unsigned char>(text[i + 3])];
    // A single -1 makes the combined value negative, so one test covers all four characters.
    if ((a | b | c | d) < 0) return std::nullopt;
    unsigned v = (unsigned(a) << 18) | (unsigned(b) << 12) | (unsigned(c) << 6) | unsigned(d);
    out[o] = static_cast<std::uint8_t>(v >> 16);
    out[o + 1] = static_cast<std::uint8_t>(v >> 8);
    out[o + 2] = static_cast<std::uint8_t>(v);
  }
  if (text.empty()) return out;
  unsigned v = 0;
  for (size_t j = 0; j < 4; ++j) {
    char ch = text[full + j];
    int d = 0;
    // Padding places count as six zero bits: "QUI=" has pad 1 and yields the two bytes of "AB".
    if (j >= 4 - pad) {
      if (ch != '=') return std::nullopt;
    } else {
      d = kTable[static_cast<unsigned char>(ch)];
      if (d < 0) return std::nullopt;
    }
    v = (v << 6) | static_cast<unsigned>(d);
  }
  out[o] = static_cast<std::uint8_t>(v >> 16);
  if (pad < 2) out[o + 1] = static_cast<std::uint8_t>(v >> 8);
  if (pad < 1) out[o + 2] = static_cast<std::uint8_t>(v);
  return out;
}

}  // namespace bh::base64
