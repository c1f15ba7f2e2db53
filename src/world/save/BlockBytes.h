// The storage of a block array: one byte a block, in memory that comes from
// the system already zeroed (calloc), with no second pass that writes the
// zeros again. A fresh world's array is mostly all air until the generation
// writes it; a 1,024-wide one is 64 MB, and filling it on the main thread
// made the kernel clear every page there, serially, before the pool could
// start. Left to the pool, each page is cleared by the worker that first
// writes it, side by side.
//
// Elements a resize adds are zero only where it takes fresh storage: growing
// again into room a shrink left behind keeps the bytes that were there.
// Block arrays never do that; they are made whole, read whole or assigned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace bh {

template <class T>
struct ZeroedPagesAllocator {
  using value_type = T;
  ZeroedPagesAllocator() noexcept = default;
  template <class U>
  ZeroedPagesAllocator(const ZeroedPagesAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t) noexcept { std::free(p); }

  // A value-initialised element is left as calloc gave it: zero.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }

  template <class U>
  bool operator==(const ZeroedPagesAllocator<U>&) const noexcept {
    return true;
  }
};

using BlockBytes = std::vector<uint8_t, ZeroedPagesAllocator<uint8_t>>;

}  // namespace bh
