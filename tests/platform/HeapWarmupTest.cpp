// The warmup hands a block back to the heap already in memory, and does
// nothing where it cannot.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/services/HeapWarmup.h"

namespace {

using bh::HeapWarmup;

// Only glibc's own heap keeps a freed block (not a sanitizer's allocator).
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Pages of [p, p + bytes) that are in memory.
size_t ResidentPages(void* p, size_t bytes) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  auto start = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
  const size_t length = reinterpret_cast<uintptr_t>(p) + bytes - start;
  std::vector<unsigned char> in((length + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(start), length, in.data()) != 0) return 0;
  size_t n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

// What the warmup is for: a texture-sized allocation made after it lands on
// pages already in memory, so the driver's zero-fill takes no page faults.
TEST(HeapWarmupTest, TheNextBigAllocationFindsItsPagesInMemory) {
  constexpr size_t kShadowMap = size_t(16) << 20;
  HeapWarmup warm = HeapWarmup::Start(size_t(20) << 20);
  ASSERT_TRUE(warm.started());
  warm.Release();
  EXPECT_FALSE(warm.started());
  void* map = std::malloc(kShadowMap);
  ASSERT_NE(map, nullptr);
  const size_t pages = kShadowMap / size_t(sysconf(_SC_PAGESIZE));
  EXPECT_GE(ResidentPages(map, kShadowMap), pages);
  std::free(map);
}
#endif

TEST(HeapWarmupTest, SizesItCannotKeepStartNothing) {
  for (size_t bytes : {size_t(0), size_t(33) << 20}) {
    HeapWarmup warm = HeapWarmup::Start(bytes);
    EXPECT_FALSE(warm.started()) << bytes;
    warm.Release();  // harmless when nothing was started
  }
}

TEST(HeapWarmupTest, ReleasedTwiceOrMovedFromIsHarmless) {
  HeapWarmup a = HeapWarmup::Start(size_t(1) << 20);
  HeapWarmup b = std::move(a);
  // NOLINTNEXTLINE(bugprone-use-after-move): what a moved-from warmup says is the point here
  EXPECT_FALSE(a.started());
  b.Release();
  b.Release();
}

}  // namespace
