// What the AVX2 and AVX-512 noise paths share: the byte tables their
// shuffles read, the caches of lattice codes each thread keeps, and the
// driver that runs a path's two stages over blocks of samples. Internal to
// the noise files; plain C++, so that any file may include it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "world/NoiseTables.h"

namespace bh::noise::vector {

using namespace tables;

// Gathers are slow on the processors we run on (about ten cycles for eight
// lanes), and the plain form needs eight per group of eight samples. Here
// each lane's four corners sit in the four bytes of its 32-bit lane and
// lattice sums wrap in bytes, which is the modulo 256 of the hash:
// - one word per lane from the quad table brings the four (j, k) values of
//   the cell, and a shuffle hands each corner its own;
// - the last level, perm[i + ...] turned straight into gradient flags, is a
//   256-entry byte table read for all 32 bytes at once with sixteen 16-entry
//   shuffles and a tree of blends on the index's high bits;
// - when the eight samples lie in one or two lattice cells, as along the
//   rows the generation passes feed, none of that is needed: the flags of a
//   cell's eight vertices are worked out once and picked by a shuffle.

// A 256-entry byte table as sixteen rows of 16, each row in both halves.
struct alignas(32) ShuffleTable {
  uint8_t v[16][32];
};

constexpr ShuffleTable MakeShuffleTable(const uint8_t (&t)[256]) {
  ShuffleTable r{};
  for (int row = 0; row < 16; ++row)
    for (int b = 0; b < 32; ++b) r.v[row][b] = t[row * 16 + (b & 15)];
  return r;
}

// What the last lookup yields: the corner's gradient as flags, placed so
// that a shift brings each one to the sign bit. Bit 7: u is y (else x);
// bit 6: v is y; bit 5: v is x (else z); bit 4: u changes sign; bit 3: v
// changes sign.
struct GradCodes {
  uint8_t v[256];
  constexpr GradCodes() : v() {
    for (int m = 0; m < 256; ++m) {
      const int h = kBase[m] & 15;
      const int uy = h >= 8, vy = h < 4, vx = h == 12 || h == 14;
      v[m] = uint8_t(uy << 7 | vy << 6 | vx << 5 | (h & 1) << 4 | ((h >> 1) & 1) << 3);
    }
  }
};
inline constexpr GradCodes kGradCodes;

inline constexpr ShuffleTable kCodeRows = MakeShuffleTable(kGradCodes.v);

// By the comparison index a + 2b + 4c: the corner offsets as floats, and as
// the four corners' byte steps (corner n in byte n) for each axis.
struct alignas(32) VectorOffsets {
  float f1[3][8], f2[3][8];
  uint32_t steps[3][8];
  // Which of the cell's four pair-table bytes (k step + 2 * j step) each
  // corner reads.
  uint32_t pairSteps[8];
  // Which of the cell cube's eight vertices (i step + 2 k step + 4 j step)
  // each corner is.
  uint32_t vertexSteps[8];
  // Which of the 3 x 3 x 3 vertices from a lane's cell (i step + 3 j step +
  // 9 k step) each corner is.
  uint32_t blockSteps[8];
  constexpr VectorOffsets() : f1(), f2(), steps(), pairSteps(), vertexSteps(), blockSteps() {
    for (int idx = 0; idx < 8; ++idx) {
      const Offsets& o = kOffsets.v[idx];
      for (int a = 0; a < 3; ++a) {
        f1[a][idx] = o.f1[a];
        f2[a][idx] = o.f2[a];
        steps[a][idx] = uint32_t(o.f1[a] != 0.0f) << 8 | uint32_t(o.f2[a] != 0.0f) << 16 | 1u << 24;
      }
      const uint32_t c1 = uint32_t(o.f1[2] != 0.0f) + 2 * uint32_t(o.f1[1] != 0.0f);
      const uint32_t c2 = uint32_t(o.f2[2] != 0.0f) + 2 * uint32_t(o.f2[1] != 0.0f);
      pairSteps[idx] = c1 << 8 | c2 << 16 | 3u << 24;
      const uint32_t v1 = uint32_t(o.f1[0] != 0.0f) + 2 * c1, v2 = uint32_t(o.f2[0] != 0.0f) + 2 * c2;
      vertexSteps[idx] = v1 << 8 | v2 << 16 | 7u << 24;
      const uint32_t b1 = uint32_t(o.f1[0] != 0.0f) + 3 * uint32_t(o.f1[1] != 0.0f) + 9 * uint32_t(o.f1[2] != 0.0f);
      const uint32_t b2 = uint32_t(o.f2[0] != 0.0f) + 3 * uint32_t(o.f2[1] != 0.0f) + 9 * uint32_t(o.f2[2] != 0.0f);
      blockSteps[idx] = b1 << 8 | b2 << 16 | 13u << 24;
    }
  }
};
inline constexpr VectorOffsets kVectorOffsets;

// The pair table's four values around (j, k) in one word: (j, k), (j, k + 1),
// (j + 1, k), (j + 1, k + 1) in bytes 0 to 3. Scattered samples share no
// cells, and one gather from here brings what two from the pair table did.
struct QuadTable {
  uint32_t v[256 * 256];
  constexpr QuadTable() : v() {
    for (int j = 0; j < 256; ++j)
      for (int k = 0; k < 256; ++k) {
        const uint8_t* p = kPairs.v + j * 257 + k;
        v[j * 256 + k] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[257]) << 16 | uint32_t(p[258]) << 24;
      }
  }
};
inline constexpr QuadTable kQuads;
// A block of samples between the two stages of the vector path: the cell
// offsets, the corner order and the corners' gradient codes.
struct alignas(64) VectorBlock {
  float x0[kBlock], y0[kBlock], z0[kBlock];
  int32_t order[kBlock], codes[kBlock];
};

// The gradient codes of the eight vertices of cell (i, j, k) = the bytes of
// id; vertex (i step + 2 k step + 4 j step) in that byte of the result.
inline uint64_t CubeCodes(int id) {
  const unsigned ii = unsigned(id) & 255, jk = (unsigned(id) >> 8 & 255) * 257 + (unsigned(id) >> 16 & 255);
  uint64_t r = 0;
  for (unsigned v = 0; v < 8; ++v) {
    const unsigned p = kPairs.v[jk + (v >> 2) * 257 + (v >> 1 & 1)];
    r |= uint64_t(kGradCodes.v[(ii + (v & 1) + p) & 255]) << (8 * v);
  }
  return r;
}

// Cells met before on this thread, by a hash of the cell: the ore pass
// samples seven noises per row in short runs, and the next row (one step up
// in y) lands mostly in the same cells, so a small table outlives the calls.
// The codes are a pure function of the cell, so remembering them is exact.
struct CellCodeTable {
  static constexpr int kSlots = 256;
  int id[kSlots];
  uint64_t codes[kSlots];
  CellCodeTable() {
    for (int& i : id) i = -1;
  }
  uint64_t Get(int cell) {
    const unsigned slot = (unsigned(cell) * 2654435761u) >> 24;
    if (id[slot] != cell) {
      id[slot] = cell;
      codes[slot] = CubeCodes(cell);
    }
    return codes[slot];
  }
};

// The vertex codes of the last two cells seen, for the next sample runs.
struct CubeCache {
  int id[2] = {-1, -1};
  uint64_t codes[2] = {0, 0};
  int next = 0;
  CellCodeTable& table;
  explicit CubeCache(CellCodeTable& t) : table(t) {}
  uint64_t Codes(int cell) {
    int slot = cell == id[0] ? 0 : cell == id[1] ? 1 : -1;
    if (slot < 0) {
      slot = next;
      next ^= 1;
      id[slot] = cell;
      codes[slot] = table.Get(cell);
    }
    return codes[slot];
  }
};

// The gradient codes of the 3 x 3 x kDepth lattice vertices from cell
// (i, j, k) = the bytes of id, vertex (a, b, c) steps along (i, j, k) in
// byte a + 3b + 9c. With kDepth 3, eight samples whose cells all lie in the
// 2 x 2 x 2 block of cells from there find every corner's code among these
// 27 bytes; along the generation rows that is nearly every group of eight,
// even where a short step crosses two or three cells in one group. Sixteen
// lanes at the ore pass's short steps reach a third cell along k, so their
// blocks are 2 x 2 x 3 cells (kDepth 4, 36 bytes).
template <unsigned kDepth>
struct alignas(kDepth == 3 ? 32 : 64) BlockCodesOf {
  uint8_t v[kDepth == 3 ? 32 : 64];
};
using BlockCodes = BlockCodesOf<3>;

// Out of line, so that this rare miss is compiled for every x86-64: inlined
// into the AVX-512 stage, the compiler vectorised it with instructions that
// the emulated Skylake-X of ./dev avx512-check faults on.
template <unsigned kDepth>
__attribute__((noinline)) BlockCodesOf<kDepth> MakeBlockCodes(int id) {
  const unsigned ii = unsigned(id) & 255, jj = unsigned(id) >> 8 & 255, kk = unsigned(id) >> 16 & 255;
  BlockCodesOf<kDepth> r{};
  for (unsigned c = 0; c < kDepth; ++c)
    for (unsigned b = 0; b < 3; ++b) {
      // perm repeats every 256 entries, so stepping the masked sums and
      // masking again reads what the textbook form reads.
      const unsigned p = kPairs.v[((jj + b) & 255) * 257 + ((kk + c) & 255)];
      for (unsigned a = 0; a < 3; ++a) r.v[a + 3 * b + 9 * c] = kGradCodes.v[(ii + a + p) & 255];
    }
  return r;
}

// Blocks met before on this thread, by a hash of the first cell. A block is
// met again by the next rows up in y and the next slabs in x; the seven ore
// rules keep about a thousand in use at once, and a table much smaller than
// this one throws them out before their reuse. A pure function of the cell,
// so remembering it is exact.
template <unsigned kDepth>
struct BlockCodeTableOf {
  static constexpr int kSlots = 8192;
  int id[kSlots];
  BlockCodesOf<kDepth> codes[kSlots];
  BlockCodeTableOf() {
    for (int& i : id) i = -1;
  }
  const BlockCodesOf<kDepth>& Get(int cell) {
    const unsigned slot = (unsigned(cell) * 2654435761u) >> 19;
    if (id[slot] != cell) {
      id[slot] = cell;
      codes[slot] = MakeBlockCodes<kDepth>(cell);
    }
    return codes[slot];
  }
};
using BlockCodeTable = BlockCodeTableOf<3>;

// Where stage one reads its coordinates: three arrays, or a row along z
// with x and y the same for every sample.
struct ArrayCoords {
  static constexpr bool kRow = false;
  const float *xs, *ys, *zs;
  ArrayCoords From(size_t base) const { return {xs + base, ys + base, zs + base}; }
  // The last r < W samples, repeated up to a whole group of W in pad.
  template <size_t W>
  ArrayCoords Tail(size_t base, size_t r, float (&pad)[3][W]) const {
    for (size_t q = 0; q < W; ++q) {
      const size_t from = base + std::min(q, r - 1);
      pad[0][q] = xs[from], pad[1][q] = ys[from], pad[2][q] = zs[from];
    }
    return {pad[0], pad[1], pad[2]};
  }
};

struct RowCoords {
  static constexpr bool kRow = true;
  float x, y;
  const float* zs;
  RowCoords From(size_t base) const { return {x, y, zs + base}; }
  template <size_t W>
  RowCoords Tail(size_t base, size_t r, float (&pad)[3][W]) const {
    for (size_t q = 0; q < W; ++q) pad[2][q] = zs[base + std::min(q, r - 1)];
    return {x, y, pad[2]};
  }
};
// Tables per thread, whichever entry point samples.
inline CellCodeTable& ThreadCells() {
  static thread_local CellCodeTable cells;
  return cells;
}

template <class Table>
Table& ThreadBlocks() {
  // On the heap: a thread that never samples does not carry it.
  static thread_local std::unique_ptr<Table> blocks;
  if (!blocks) blocks = std::make_unique<Table>();
  return *blocks;
}

// Like the scalar path, in blocks and stages, so that the long chain of
// one group of lanes overlaps the next group's. A last group of fewer than
// a whole one is padded with copies of its last sample: lanes never mix, so
// the copies change nothing and are not written out.
template <class Stages, class Coords>
void RunVector(const Coords& at, float* out, size_t n) {
  constexpr size_t W = Stages::kLanes;
  VectorBlock blk;
  CubeCache cache(ThreadCells());
  typename Stages::Blocks& blocks = ThreadBlocks<typename Stages::Blocks>();
  size_t base = 0;
  while (base + W <= n) {
    const size_t m = std::min(kBlock, (n - base) & ~(W - 1));
    Stages::Cells(at.From(base), m, cache, blocks, blk);
    Stages::Corners(blk, m, out + base);
    base += m;
  }
  if (base < n) {
    float pad[3][W], tail[W];
    Stages::Cells(at.template Tail<W>(base, n - base, pad), W, cache, blocks, blk);
    Stages::Corners(blk, W, tail);
    std::copy(tail, tail + (n - base), out + base);
  }
}

}  // namespace bh::noise::vector
