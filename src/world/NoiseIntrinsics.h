// The x86 intrinsics the vector noise paths are written in, and
// BH_NOISE_X86 where they exist. Internal to the noise files.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
// g++ 12's AVX-512 intrinsics start their results from a self-initialised
// "undefined" register and then warn about it once inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#define BH_NOISE_X86 1
#endif
