#include "platform/HeapWarmup.h"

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
