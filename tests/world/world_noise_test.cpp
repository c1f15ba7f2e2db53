// The two noise functions: the simplex formulation at known points, the
// vector path's bit-identical results, and the 2-D noise's range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "platform/random.h"
#include "world/Noise.h"

namespace bh::noise {
namespace {

TEST(WorldNoise, PermutationIsTheImprovedNoiseTableRepeated) {
  const int32_t* p = Permutation();
  std::set<int32_t> seen(p, p + 256);
  EXPECT_EQ(seen.size(), 256u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 255);
  EXPECT_EQ(p[0], 151);
  EXPECT_EQ(p[1], 160);
  EXPECT_EQ(p[255], 180);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(p[i], p[i + 256]);
}

TEST(WorldNoise, SimplexAtKnownPoints) {
  // Reference values from an independent double-precision evaluation of the
  // same formulation; inputs are exact in float.
  struct Case {
    float x, y, z;
    double expected;
  } cases[] = {
      {1.25f, 2.5f, 3.75f, -0.3389093749999992},
      {1234.5f, 17.25f, 987.125f, 0.2314804830637488},
      {100.75f, 3.25f, 55.125f, 0.7200499719925949},
      {0.375f, 0.125f, 0.875f, 0.3860866014048884},
      {2222.25f, 1.5f, 333.625f, 0.5255495397730493},
      {0.0f, 0.0f, 0.0f, 0.0},  // lattice points give 0
      {7.0f, 7.0f, 7.0f, 0.0},
      {3.0f, 1.0f, 2.0f, 0.0},
  };
  for (const auto& c : cases) {
    // Float arithmetic loses about 2^-24 of the coordinates' magnitude in the
    // skewed offsets, so far-out samples get a wider margin.
    const double tolerance = std::max({c.x, c.y, c.z}) > 1000.0f ? 3e-4 : 2e-5;
    EXPECT_NEAR(Simplex3(c.x, c.y, c.z), c.expected, tolerance) << c.x << "," << c.y << "," << c.z;
  }
}

TEST(WorldNoise, SimplexStaysInItsRangeAndVaries) {
  Random rng;
  rng.InitState(3);
  float lo = 1, hi = -1;
  for (int i = 0; i < 200000; ++i) {
    float v = Simplex3(rng.Range(0.0f, 3000.0f), rng.Range(0.0f, 30.0f), rng.Range(0.0f, 3000.0f));
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, -1.01f);
  EXPECT_LE(hi, 1.01f);
  EXPECT_LT(lo, -0.8f);
  EXPECT_GT(hi, 0.8f);
}

TEST(WorldNoise, FastPathsGiveTheSameBits) {
  Random rng;
  rng.InitState(11);
  const size_t n = 1 << 16;
  std::vector<float> xs(n), ys(n), zs(n), a(n), b(n);
  for (size_t i = 0; i < n; ++i) {
    // A mix of generation-like coordinates, exact lattice values and ties
    // between the offsets, which steer the corner choice.
    switch (i % 4) {
      case 0:
        xs[i] = rng.Range(0.0f, 4000.0f), ys[i] = rng.Range(0.0f, 40.0f), zs[i] = rng.Range(0.0f, 4000.0f);
        break;
      case 1:
        xs[i] = float(rng.Range(0, 300)), ys[i] = float(rng.Range(0, 300)), zs[i] = float(rng.Range(0, 300));
        break;
      case 2: {
        float v = rng.Range(0.0f, 50.0f);
        xs[i] = v, ys[i] = v, zs[i] = rng.Range(0.0f, 50.0f);
        break;
      }
      default:
        xs[i] = float(rng.Range(0, 1 << 20)) / 64.0f, ys[i] = float(rng.Range(0, 4096)) / 16.0f,
        zs[i] = float(rng.Range(0, 1 << 20)) / 64.0f;
    }
  }
  // The fast scalar form against the textbook one, then the vector path.
  for (size_t i = 0; i < n; ++i) {
    const float fast = Simplex3(xs[i], ys[i], zs[i]), ref = Simplex3Reference(xs[i], ys[i], zs[i]);
    ASSERT_EQ(std::memcmp(&fast, &ref, sizeof(float)), 0) << xs[i] << "," << ys[i] << "," << zs[i];
  }
  // An odd length also runs the tail.
  Simplex3BatchScalar(xs.data(), ys.data(), zs.data(), a.data(), n - 3);
  if (!Simplex3HasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  Simplex3BatchAvx2(xs.data(), ys.data(), zs.data(), b.data(), n - 3);
  size_t mismatches = 0;
  for (size_t i = 0; i < n - 3; ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) ++mismatches;
  EXPECT_EQ(mismatches, 0u);
}

TEST(WorldNoise, PerlinIsShiftedIntoZeroToOne) {
  Random rng;
  rng.InitState(5);
  float lo = 1, hi = 0;
  for (int i = 0; i < 100000; ++i) {
    float v = Perlin2(rng.Range(-50.0f, 2000.0f), rng.Range(-50.0f, 2000.0f));
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  EXPECT_LT(lo, 0.25f);
  EXPECT_GT(hi, 0.75f);
  // Whole-number arguments sit on the lattice, where Perlin noise is 0: 0.5 here.
  EXPECT_FLOAT_EQ(Perlin2(3.0f, 7.0f), 0.5f);
}

}  // namespace
}  // namespace bh::noise
