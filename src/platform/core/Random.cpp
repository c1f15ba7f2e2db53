#include "platform/core/Random.h"

namespace bh {

void Random::InitState(int32_t seed) {
  // Expand the seed with a multiplicative congruence so nearby seeds give
  // unrelated sequences; the state is never all zero.
  uint32_t s = static_cast<uint32_t>(seed);
  for (int i = 0; i < 4; ++i) {
    s = 1812433253u * (s ^ (s >> 30)) + static_cast<uint32_t>(i) + 1u;
    s_[i] = s;
  }
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextUInt() {
  uint32_t t = s_[0] ^ (s_[0] << 11);
  s_[0] = s_[1];
  s_[1] = s_[2];
  s_[2] = s_[3];
  s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
  return s_[3];
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(NextUInt() % span));
}

float Random::value() {
  // 23 bits over [0, 1], both ends included.
  return static_cast<float>(NextUInt() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu);
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace bh
