// The lattice tables and constants every noise path shares: the textbook
// permutation, the pair table that folds two of its lookups into one, the
// skew constants, the simplex corner offsets and the block size the batched
// paths work in. Internal to the noise files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bh::noise::tables {

inline constexpr uint8_t kBase[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

struct PermTable {
  int32_t v[512];
  constexpr PermTable() : v() {
    for (int i = 0; i < 512; ++i) v[i] = kBase[i & 255];
  }
};
inline constexpr PermTable kTable;

// perm[j + perm[k]] for j, k in 0 .. 256: two of the three hash lookups in
// one. Bytes keep it small enough for the caches.
struct PairTable {
  uint8_t v[257 * 257];
  constexpr PairTable() : v() {
    for (int j = 0; j < 257; ++j)
      for (int k = 0; k < 257; ++k) v[j * 257 + k] = static_cast<uint8_t>(kTable.v[j + kTable.v[k]]);
  }
};
inline constexpr PairTable kPairs;

inline constexpr float F3 = 1.0f / 3.0f;
inline constexpr float G3 = 1.0f / 6.0f;
inline constexpr float G3x2 = 2.0f * G3;
inline constexpr float G3x3 = 3.0f * G3;

// The simplex's corner offsets by the three comparisons a = x0 >= y0,
// b = y0 >= z0, c = x0 >= z0 (index a + 2b + 4c): the decision tree's answers,
// and for the two combinations no ordering of three numbers gives, what the
// vector path's tables hold too. Each entry carries the offsets as floats for
// the corner positions and as steps into the pair table (j * 257 + k).
struct Offsets {
  float f1[3], f2[3];
  uint8_t i1, i2;
  uint16_t p1, p2;
  uint16_t pad;
};
struct OffsetTable {
  Offsets v[8];
  constexpr OffsetTable() : v() {
    for (int idx = 0; idx < 8; ++idx) {
      const int a = idx & 1, b = (idx >> 1) & 1, c = (idx >> 2) & 1;
      const int i1 = a & c, j1 = (1 - a) & b, k1 = (1 - b) & (1 - i1);
      const int i2 = a | (b & c), j2 = (a & b) | (1 - a), k2 = (a & (1 - b)) | ((1 - a) & (1 - (b & c)));
      v[idx] = {{float(i1), float(j1), float(k1)},
                {float(i2), float(j2), float(k2)},
                uint8_t(i1),
                uint8_t(i2),
                uint16_t(j1 * 257 + k1),
                uint16_t(j2 * 257 + k2),
                0};
    }
  }
};
inline constexpr OffsetTable kOffsets;

// One sample's dependency chain (skew, floor, three table loads, the
// gradient, the kernel) is far longer than its work, and a sample has more
// instructions than the processor's reorder window holds, so sample after
// sample runs at the chain's latency. The batch therefore goes in blocks and
// in two stages, cell and hashes first, corners second: within each stage the
// iterations are short and independent, and they overlap.
inline constexpr size_t kBlock = 256;

}  // namespace bh::noise::tables
