// Stored counters (currencies, upgrades, the story step) never wrap: a sum
// past the 32-bit range stays at its edge, so a long-played or hand-edited
// store cannot turn a large count negative.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace bh {

inline int32_t SaturatingAdd(int32_t value, int64_t add) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + add, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace bh
