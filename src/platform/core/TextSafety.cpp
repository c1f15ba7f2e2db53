/*
 * Walks byte strings as UTF-8 one sequence at a time, either judging them or copying them with
 * unfit bytes written as hex. One decoder decides what counts as a character, and both the checks
 * and the escaping loop step by the length it returns, so they agree on what is valid.
 */
#include "platform/core/TextSafety.h"

namespace bh::text {
namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the byte there does
// not start one.
size_t SequenceAt(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n;
  char32_t cp;
  // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms of
  // ASCII, so none of them may lead.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Three bytes can spell a value that needs fewer: E0 80 80 decodes to 0, below 0x800, and is
  // refused.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void AppendHex(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

std::string Escape(std::string_view s, bool controls) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = SequenceAt(s, i);
    const auto c = static_cast<unsigned char>(s[i]);
    if (n == 0 || (controls && n == 1 && IsControl(c))) {
      AppendHex(out, c);
      // Only one byte is consumed even when a longer sequence broke off, so E2 41 gives \xE2 and
      // then a plain A.
      ++i;
      continue;
    }
    out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = SequenceAt(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string EscapeInvalidUtf8(std::string_view s) {
  // The common case, a clean text, costs one scan and one copy.
  if (IsValidUtf8(s)) return std::string(s);
  return Escape(s, false);
}

std::string EscapeForLine(std::string_view s) { return Escape(s, true); }

bool IsPrintableUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = SequenceAt(s, i);
    if (n == 0 || (n == 1 && IsControl(static_cast<unsigned char>(s[i])))) return false;
    i += n;
  }
  return true;
}

std::string Excerpt(std::string_view s, size_t maxBytes) {
  if (s.size() <= maxBytes) return EscapeForLine(s);
  // s is longer than maxBytes here, so s[cut] is in range. Escaping follows the cut and can make
  // the result longer than maxBytes.
  size_t cut = maxBytes;
  // Back off continuation bytes so a character is never split.
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return EscapeForLine(s.substr(0, cut)) + "... (" + std::to_string(s.size()) + " bytes)";
}

}  // namespace bh::text
