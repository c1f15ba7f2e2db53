#include "platform/services/HeapWarmup.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace bh {

HeapWarmup HeapWarmup::Start(size_t bytes) {
  HeapWarmup w;
#if defined(__GLIBC__)
  constexpr size_t kMostKept = size_t(32) << 20;
  if (bytes == 0 || bytes > kMostKept) return w;
  // A block this big comes from mmap and would be unmapped when freed. Freeing
  // one raises glibc's mmap threshold to its size (and the trim threshold to
  // twice that), as any large free in the game would: the next block of that
  // size comes from the heap and stays there when it is freed.
  // (Through a volatile pointer, so the compiler cannot drop the pair.)
  void* volatile probe = std::malloc(bytes);
  std::free(probe);
  void* block = std::malloc(bytes);
  if (!block) return w;
  // In 2 MB pages where the system allows it: a few hundred faults instead
  // of thousands, which the main thread, loading the GL driver meanwhile,
  // would otherwise queue behind.
  const uintptr_t huge = uintptr_t(2) << 20;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + huge - 1) & ~(huge - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(huge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  try {
    w.thread_ = std::thread([block, bytes] {
      // One write a page is enough to map it.
      auto* p = static_cast<volatile unsigned char*>(block);
      for (size_t i = 0; i < bytes; i += 4096) p[i] = 0;
    });
  } catch (...) {
    std::free(block);  // no thread to spare: the driver pays as before
    return w;
  }
  w.block_ = block;
#else
  (void)bytes;
#endif
  return w;
}

void HeapWarmup::Release() {
  if (thread_.joinable()) thread_.join();
  std::free(block_);
  block_ = nullptr;
}

}  // namespace bh
