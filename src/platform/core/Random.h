// The one shared random generator: xorshift128 seeded through a fixed integer
// hash, so a seed gives the same numbers on every platform. No std
// distributions are used because their results differ between libraries.
#pragma once

#include <cstdint>

namespace bh {

class Random {
 public:
  Random() { InitState(0); }
  void InitState(int32_t seed);
  uint32_t NextUInt();
  // Whole number in [min, max); min when the range is empty.
  int Range(int min, int max);
  // Real number in [min, max] (both ends reachable).
  float Range(float min, float max);
  // Real number in [0, 1].
  float value();

 private:
  uint32_t s_[4];
};

}  // namespace bh
