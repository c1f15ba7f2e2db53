// The two noise functions: the simplex formulation at known points, every
// vector path's bit-identical results and the self-check that guards them,
// and the 2-D noise's range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
#include "world/Noise.h"

namespace bh::noise {

// Test names and messages say which path.
void PrintTo(Simplex3Path path, std::ostream* os) { *os << Simplex3PathName(path); }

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

// Random coordinates of the kinds that steer the fast paths differently:
// generation-like rows, exact lattice values, ties between the skewed offsets
// (which pick the simplex corners), grid fractions, negatives (the scalar
// path's textbook fallback against the vector path's floor) and far-out
// values up to 10^8, where the float offsets keep few bits.
std::vector<float> MixedCoordinates(Random& rng, size_t n, int axis) {
  std::vector<float> v(n);
  float tie = 0.0f;
  // The first half: rows along z as the generation passes feed them, with a
  // random start, step and (x, y) per row of 64, so that runs of samples
  // share lattice cells.
  const size_t rows = n / 2;
  for (size_t r = 0; r < rows; r += 64) {
    const float fixed = axis == 1 ? rng.Range(0.0f, 40.0f) : rng.Range(0.0f, 4000.0f);
    const float step = 1.0f / float(rng.Range(8, 64));
    for (size_t i = r; i < std::min(rows, r + 64); ++i) v[i] = axis == 2 ? fixed + step * float(i - r) : fixed;
  }
  for (size_t i = rows; i < n; ++i) {
    switch (i % 7) {
      case 0:
        v[i] = axis == 1 ? rng.Range(0.0f, 40.0f) : rng.Range(0.0f, 4000.0f);
        break;
      case 1:
        v[i] = float(rng.Range(0, 300));
        break;
      case 2:
        // x and y share a value; z differs.
        if (axis == 0) tie = rng.Range(0.0f, 50.0f);
        v[i] = axis == 2 ? rng.Range(0.0f, 50.0f) : tie;
        break;
      case 3:
        v[i] = float(rng.Range(0, 1 << 20)) / 64.0f;
        break;
      case 4:
        v[i] = rng.Range(-300.0f, 300.0f);
        break;
      case 5:
        v[i] = float(rng.Range(-4096, 4096)) / 16.0f;
        break;
      default:
        v[i] = rng.Range(0.0f, 1.0f) * 1.0e8f;
    }
  }
  return v;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

TEST(WorldNoise, FastScalarFormAndScalarBatchGiveTheTextbookBits) {
  Random rng;
  rng.InitState(11);
  const size_t n = 1 << 17;
  const std::vector<float> xs = MixedCoordinates(rng, n, 0), ys = MixedCoordinates(rng, n, 1),
                           zs = MixedCoordinates(rng, n, 2);
  for (size_t i = 0; i < n; ++i) {
    const float fast = Simplex3(xs[i], ys[i], zs[i]), ref = Simplex3Reference(xs[i], ys[i], zs[i]);
    ASSERT_TRUE(SameBits(fast, ref)) << xs[i] << "," << ys[i] << "," << zs[i] << ": " << fast << " vs " << ref;
  }
  // The scalar batch (blocks, stages, fallback blocks) against single calls.
  std::vector<float> a(n);
  Simplex3BatchScalar(xs.data(), ys.data(), zs.data(), a.data(), n);
  for (size_t i = 0; i < n; ++i)
    ASSERT_TRUE(SameBits(a[i], Simplex3(xs[i], ys[i], zs[i]))) << xs[i] << "," << ys[i] << "," << zs[i];
}

// Every path the processor offers, forced in turn through the entry points
// the generation uses. A path the processor lacks is skipped, not passed.
class WorldNoisePath : public ::testing::TestWithParam<Simplex3Path> {
 protected:
  void SetUp() override {
    if (!Simplex3ProcessorHas(GetParam()))
      GTEST_SKIP() << "this processor (or its system) offers no " << Simplex3PathName(GetParam())
                   << ": that path was not run";
    was_ = SetSimplex3Path(GetParam());
    ASSERT_EQ(Simplex3ChosenPath(), GetParam()) << "the path failed its self-check";
  }
  void TearDown() override { SetSimplex3Path(was_); }

 private:
  Simplex3Path was_ = Simplex3Path::kAvx512Vbmi;
};

INSTANTIATE_TEST_SUITE_P(, WorldNoisePath,
                         ::testing::Values(Simplex3Path::kScalar, Simplex3Path::kAvx2, Simplex3Path::kAvx512,
                                           Simplex3Path::kAvx512Vbmi),
                         [](const ::testing::TestParamInfo<Simplex3Path>& info) {
                           return std::string(Simplex3PathName(info.param));
                         });

TEST_P(WorldNoisePath, MixedCoordinatesGiveTheTextbookBits) {
  Random rng;
  rng.InitState(11);
  const size_t n = 1 << 17;
  const std::vector<float> xs = MixedCoordinates(rng, n, 0), ys = MixedCoordinates(rng, n, 1),
                           zs = MixedCoordinates(rng, n, 2);
  std::vector<float> out(n);
  Simplex3Batch(xs.data(), ys.data(), zs.data(), out.data(), n);
  size_t mismatches = 0, first = n;
  for (size_t i = 0; i < n; ++i)
    if (!SameBits(out[i], Simplex3Reference(xs[i], ys[i], zs[i]))) {
      ++mismatches;
      first = std::min(first, i);
    }
  EXPECT_EQ(mismatches, 0u) << "first at " << (first < n ? xs[first] : 0) << "," << (first < n ? ys[first] : 0) << ","
                            << (first < n ? zs[first] : 0);
}

TEST_P(WorldNoisePath, BatchesOfEveryLengthAndOffsetAgree) {
  // Lengths around both vector widths and the block, at unaligned starts;
  // nothing past the end is written.
  Random rng;
  rng.InitState(23);
  const size_t n = 600;
  const std::vector<float> xs = MixedCoordinates(rng, n, 0), ys = MixedCoordinates(rng, n, 1),
                           zs = MixedCoordinates(rng, n, 2);
  for (size_t len : {0, 1, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 130, 255, 256, 257, 271, 529}) {
    for (size_t start : {size_t(0), size_t(3)}) {
      std::vector<float> out(len + 1, 12345.0f);
      Simplex3Batch(xs.data() + start, ys.data() + start, zs.data() + start, out.data(), len);
      for (size_t i = 0; i < len; ++i)
        ASSERT_TRUE(SameBits(out[i], Simplex3Reference(xs[start + i], ys[start + i], zs[start + i])))
            << "len " << len << " start " << start << " at " << i;
      EXPECT_EQ(out[len], 12345.0f) << "len " << len;
    }
  }
}

TEST_P(WorldNoisePath, RowsAgreeWithSingleCalls) {
  // A row holds x and y and steps z: the passes' short steps (where a group
  // crosses several cells), jumps, negatives and far-out values, at lengths
  // with and without a partial last group.
  Random rng;
  rng.InitState(31);
  const size_t n = 4096;
  const std::vector<float> zs = MixedCoordinates(rng, n, 2);
  std::vector<float> steps(300);
  for (size_t i = 0; i < steps.size(); ++i) steps[i] = float(1000 + int(i)) / 10.0f;
  const float fixed[][2] = {{100.1f, 101.2f}, {0.0f, 0.0f}, {-3.3f, 7.25f}, {45.5f, -0.0f}, {1.0e7f, 3.0f}};
  for (const auto& xy : fixed)
    for (const std::vector<float>* z : {&zs, static_cast<const std::vector<float>*>(&steps)})
      for (size_t len : {size_t(5), size_t(13), size_t(64), size_t(203), z->size()}) {
        std::vector<float> out(len + 1, 12345.0f);
        Simplex3Row(xy[0], xy[1], z->data(), out.data(), len);
        for (size_t i = 0; i < len; ++i)
          ASSERT_TRUE(SameBits(out[i], Simplex3Reference(xy[0], xy[1], (*z)[i])))
              << "at " << xy[0] << "," << xy[1] << "," << (*z)[i];
        EXPECT_EQ(out[len], 12345.0f);
      }
}

TEST_P(WorldNoisePath, BatchesAgreeOnLatticePointsAndNegativeZero) {
  // Exact zero offsets, ties between them (which pick the simplex corners)
  // and negative zero, which the batches take on their fast paths while a
  // single call takes the textbook form: every bit must still agree, or a
  // world's bytes could depend on the processor.
  const float values[] = {-0.0f, 0.0f, 0.5f, 1.0f, 2.0f, 3.0f, 1.5f, 0.25f};
  std::vector<float> xs, ys, zs;
  for (float x : values)
    for (float y : values)
      for (float z : values) xs.push_back(x), ys.push_back(y), zs.push_back(z);
  const size_t n = xs.size();
  std::vector<float> out(n);
  Simplex3Batch(xs.data(), ys.data(), zs.data(), out.data(), n);
  for (size_t i = 0; i < n; ++i)
    ASSERT_TRUE(SameBits(out[i], Simplex3Reference(xs[i], ys[i], zs[i])))
        << "at " << xs[i] << "," << ys[i] << "," << zs[i] << ": " << out[i];
}

// The paths the processor offers, widest first.
std::vector<Simplex3Path> OfferedWidestFirst() {
  std::vector<Simplex3Path> offered;
  for (Simplex3Path p : {Simplex3Path::kAvx512Vbmi, Simplex3Path::kAvx512, Simplex3Path::kAvx2})
    if (Simplex3ProcessorHas(p)) offered.push_back(p);
  offered.push_back(Simplex3Path::kScalar);
  return offered;
}
Simplex3Path WidestOffered() { return OfferedWidestFirst().front(); }

TEST(WorldNoise, APathThatFailsItsSelfCheckIsLoggedAndNeverUsed) {
  // The real paths pass their check, so the widest one offered is chosen.
  const Simplex3Path widest = WidestOffered();
  ASSERT_EQ(RerunSimplex3SelfCheck(std::nullopt), widest);
  if (widest == Simplex3Path::kScalar) GTEST_SKIP() << "this processor offers no vector path to check";
  const Simplex3Path fallback = OfferedWidestFirst()[1];
  Engine engine;
  EXPECT_EQ(RerunSimplex3SelfCheck(widest), fallback);
  EXPECT_EQ(Simplex3ChosenPath(), fallback);
  // Even asked for by name, the failed path is not taken.
  const Simplex3Path was = SetSimplex3Path(widest);
  EXPECT_EQ(Simplex3ChosenPath(), fallback);
  SetSimplex3Path(was);
  const std::string line = std::string("Noise: the ") + Simplex3PathName(widest) +
                           " path disagreed with the reference in its self-check; using " + Simplex3PathName(fallback) +
                           " instead";
  EXPECT_EQ(engine.log.lines().size(), 1u);
  EXPECT_TRUE(engine.log.ContainsError(line)) << (engine.log.lines().empty() ? "" : engine.log.lines()[0].text);
  // The batches still give the textbook bits, on the fallback.
  const float xs[3] = {1.25f, 100.75f, 2222.25f}, ys[3] = {2.5f, 3.25f, 1.5f}, zs[3] = {3.75f, 55.125f, 333.625f};
  float out[3];
  Simplex3Batch(xs, ys, zs, out, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameBits(out[i], Simplex3Reference(xs[i], ys[i], zs[i])));
  EXPECT_EQ(RerunSimplex3SelfCheck(std::nullopt), widest);
  EXPECT_EQ(engine.log.lines().size(), 1u);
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
