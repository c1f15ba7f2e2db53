// Included before every source of the browser build (-include): the few
// library pieces the native toolchain has and the browser's lacks.
#pragma once

#ifdef __cplusplus
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

// The older library has std::to_chars for whole numbers only. The game writes
// floats and doubles in their shortest form that reads back to the same
// value; the fewest printf digits that round-trip give that form.
#if !defined(__cpp_lib_to_chars)
namespace bh_web_compat {
template <class T>
inline std::to_chars_result ShortestChars(char* first, char* last, T value, int maxDigits) {
  char buf[64];
  int n = 0;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
    T back = sizeof(T) == sizeof(float) ? T(std::strtof(buf, nullptr)) : T(std::strtod(buf, nullptr));
    if (back == value || value != value) break;
  }
  if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buf, size_t(n));
  return {first + n, std::errc()};
}
}  // namespace bh_web_compat
namespace std {
inline to_chars_result to_chars(char* first, char* last, float value) {
  return bh_web_compat::ShortestChars(first, last, value, 9);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return bh_web_compat::ShortestChars(first, last, value, 17);
}
}  // namespace std
#endif

// No renameat2 in the browser's C library. Callers already fall back to a
// checked plain rename when the call reports it is missing, which is safe
// here: the page runs the game on one thread, so nothing can slip in between.
#include <fcntl.h>
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
inline int renameat2(int, const char*, int, const char*, unsigned int) {
  errno = ENOSYS;
  return -1;
}
#endif
