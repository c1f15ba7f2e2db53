// Memory the first frame is about to ask for, touched on another thread
// while the window opens. A software GL driver fills each texture it makes
// with zeros on the drawing thread, and on fresh memory every 4 kB page of
// that is a page fault: the sun's 16 MB shadow map alone cost the title's
// first frame more than a tenth of its start. Handed back to the C heap
// before the first frame, the block stays mapped there, so the driver's
// allocation that follows reuses pages that are already in. Only glibc's
// heap keeps a freed block so; elsewhere this does nothing.
#pragma once

#include <cstddef>
#include <thread>

namespace bh {

class HeapWarmup {
 public:
  HeapWarmup() = default;
  // Starts touching `bytes` (at most 32 MB, glibc's ceiling for keeping a
  // freed block in the heap) on a thread of its own.
  static HeapWarmup Start(size_t bytes);
  ~HeapWarmup() { Release(); }
  HeapWarmup(HeapWarmup&& other) noexcept : block_(other.block_), thread_(std::move(other.thread_)) {
    other.block_ = nullptr;
  }
  HeapWarmup& operator=(HeapWarmup&&) = delete;
  HeapWarmup(const HeapWarmup&) = delete;
  HeapWarmup& operator=(const HeapWarmup&) = delete;

  // Waits for the thread and gives the block back to the heap. Call it on
  // the thread that will make the big allocations (glibc's main heap
  // belongs to the main thread).
  void Release();
  bool started() const { return block_ != nullptr; }

 private:
  void* block_ = nullptr;
  std::thread thread_;
};

}  // namespace bh
