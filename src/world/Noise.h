// The two noise functions of terrain generation.
//
// Simplex3 is the common published 3-D simplex noise: skew 1/3, unskew 1/6,
// kernel (0.6 - d^2)^4, corner sum times 32, no seed, the improved-noise
// permutation repeated to 512 entries and the 12-edge gradient picked from the
// low four bits of the hash. Worlds must come out byte for byte the same on any
// machine, so the vector path does the very same float operations in the same
// order as the scalar one (no fused multiply-add) and gives identical bits.
//
// Coordinates must stay below 2^28 in magnitude: the lattice sums are ints.
//
// Perlin2 is 2-D Perlin noise shifted from [-1, 1] to [0, 1].
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace bh::noise {

// The 256-entry permutation, repeated to 512 entries.
const int32_t* Permutation();

float Simplex3(float x, float y, float z);
// The textbook form with its decision tree and three chained lookups; the
// fast paths above must agree with it bit for bit.
float Simplex3Reference(float x, float y, float z);

// out[i] = Simplex3(xs[i], ys[i], zs[i]) for i < n, on the fastest path the
// processor offers.
void Simplex3Batch(const float* xs, const float* ys, const float* zs, float* out, size_t n);
// The path for processors without AVX2 (SSE2 lanes on x86-64, one sample at
// a time elsewhere), and the AVX2 path (only call when Simplex3HasAvx2()).
void Simplex3BatchScalar(const float* xs, const float* ys, const float* zs, float* out, size_t n);
void Simplex3BatchAvx2(const float* xs, const float* ys, const float* zs, float* out, size_t n);
bool Simplex3HasAvx2();
// out[i] = Simplex3(x, y, zs[i]) for i < n: a row along z, as the generation
// passes sample, without spelling out x and y per sample. The same paths.
void Simplex3Row(float x, float y, const float* zs, float* out, size_t n);
void Simplex3RowScalar(float x, float y, const float* zs, float* out, size_t n);
void Simplex3RowAvx2(float x, float y, const float* zs, float* out, size_t n);
// Lets tests and benchmarks force the scalar path; returns the previous setting.
bool SetSimplex3VectorEnabled(bool enabled);

// The AVX-512 path (foundation, DQ and BW): sixteen lanes where AVX2 has
// eight, the same bits. Only call when Simplex3HasAvx512(): the processor
// offers it and the operating system saves its registers.
void Simplex3BatchAvx512(const float* xs, const float* ys, const float* zs, float* out, size_t n);
void Simplex3RowAvx512(float x, float y, const float* zs, float* out, size_t n);
bool Simplex3HasAvx512();
// The same with the byte permutes (VBMI) on top, for scattered samples: their
// hashes come from tables held in registers. The same bits again. Only call
// when Simplex3HasAvx512Vbmi().
void Simplex3BatchAvx512Vbmi(const float* xs, const float* ys, const float* zs, float* out, size_t n);
void Simplex3RowAvx512Vbmi(float x, float y, const float* zs, float* out, size_t n);
bool Simplex3HasAvx512Vbmi();

// The paths, narrowest first. Simplex3Batch and Simplex3Row take the widest
// one the processor offers whose self-check passed: at first use each
// vector path is compared with Simplex3Reference on a fixed set of hard
// samples, and one that differs in any bit is logged once and never used.
enum class Simplex3Path { kScalar, kAvx2, kAvx512, kAvx512Vbmi };
const char* Simplex3PathName(Simplex3Path path);
bool Simplex3ProcessorHas(Simplex3Path path);
// The path Simplex3Batch and Simplex3Row take now.
Simplex3Path Simplex3ChosenPath();
// Lets tests and benchmarks cap the path at `widest` (the chosen path is the
// widest available one up to it); returns the previous cap.
Simplex3Path SetSimplex3Path(Simplex3Path widest);
// For tests: runs the first-use checks again, as if `spoiled`'s answers had
// been wrong, and keeps the new choice. Returns the path now chosen.
Simplex3Path RerunSimplex3SelfCheck(std::optional<Simplex3Path> spoiled);

float Perlin2(float a, float b);

}  // namespace bh::noise
