// The version both executables print for --version; set in src/app/CMakeLists.txt.
#pragma once

#ifndef BH_VERSION
#define BH_VERSION "0.0.0"
#endif

namespace bh {
inline constexpr const char* kVersion = BH_VERSION;
}  // namespace bh
