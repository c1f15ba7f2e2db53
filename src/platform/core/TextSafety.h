// Text that came from outside (a reply, a file, the command line) on its way
// into a log line or a JSON document: both must be UTF-8, and a log line must
// not carry bytes that cut or garble the line it is printed on. Bytes that do
// not belong are written as \xHH, so what was there stays readable.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bh::text {

bool IsValidUtf8(std::string_view s);

// Valid UTF-8 passes unchanged (newlines and all); every byte of a broken or
// overlong sequence, a surrogate or a code point past U+10FFFF becomes \xHH.
std::string EscapeInvalidUtf8(std::string_view s);

// As above, and control characters other than tab as well, so raw bytes of a
// bad line (a NUL, an escape sequence) cannot cut or colour the log.
std::string EscapeForLine(std::string_view s);

// True when `s` is what EscapeForLine gives unchanged.
bool IsPrintableUtf8(std::string_view s);

// At most about `maxBytes` of `s` for a message about it: cut at a character
// boundary, escaped for a line, with "..." and the full size when cut.
std::string Excerpt(std::string_view s, size_t maxBytes);

}  // namespace bh::text
