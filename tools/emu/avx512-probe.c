// Proves the processor it runs on really executes AVX-512: it prints what
// CPUID and XGETBV report, then runs AVX-512 instructions whatever they say.
// On a processor without AVX-512 it therefore dies of SIGILL after the first
// lines, which is how the emulator's answer is told apart from the host's.
#include <cpuid.h>
#include <immintrin.h>
#include <stdint.h>
#include <stdio.h>

static uint64_t xcr0(void) {
  uint32_t lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return ((uint64_t)hi << 32) | lo;
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"), noinline)) static int run_avx512(void) {
  int32_t a[16], b[16], sum[16], masked[16];
  for (int i = 0; i < 16; ++i) {
    a[i] = i * 1000003;
    b[i] = 0x7fffffff - i;
  }
  __m512i va = _mm512_loadu_si512(a);
  __m512i vb = _mm512_loadu_si512(b);
  _mm512_storeu_si512(sum, _mm512_add_epi32(va, vb));
  // Odd lanes only: exercises an opmask register as well as the zmm file.
  _mm512_storeu_si512(masked, _mm512_mask_add_epi32(va, (__mmask16)0xaaaa, va, vb));
  // zmm31 only exists with AVX-512; it must come back intact from a trip
  // into the kernel (sched_yield), all in one block so no library code runs
  // in between.
  int32_t parked[16];
  long nr = 24;  // sched_yield
  __asm__ volatile(
      "vmovdqu32 %2, %%zmm31\n\t"
      "syscall\n\t"
      "vmovdqu32 %%zmm31, %1"
      : "+a"(nr), "=m"(parked)
      : "m"(sum)
      : "rcx", "r11", "xmm31", "memory");
  int errors = 0;
  for (int i = 0; i < 16; ++i) {
    int32_t want = (int32_t)((uint32_t)a[i] + (uint32_t)b[i]);
    if (sum[i] != want) ++errors;
    if (masked[i] != ((i & 1) ? want : a[i])) ++errors;
  }
  int parked_ok = 1;
  for (int i = 0; i < 16; ++i)
    if (parked[i] != sum[i]) parked_ok = 0;
  if (!parked_ok) ++errors;
  printf("vpaddd zmm: lane0=%d lane15=%d, masked lane14=%d lane15=%d\n", sum[0], sum[15], masked[14], masked[15]);
  printf("zmm31 kept across a system call: %s\n", parked_ok ? "yes" : "no");
  return errors;
}

int main(void) {
  unsigned eax, ebx, ecx, edx;
  __cpuid(1, eax, ebx, ecx, edx);
  int osxsave = (ecx >> 27) & 1;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  printf("cpuid avx512f=%u avx512dq=%u avx512bw=%u avx512vl=%u avx512cd=%u\n", (ebx >> 16) & 1, (ebx >> 17) & 1,
         (ebx >> 30) & 1, (ebx >> 31) & 1, (ebx >> 28) & 1);
  if (osxsave) {
    uint64_t x = xcr0();
    // Bits 5-7: opmask, upper halves of zmm0-15, zmm16-31; the OS must
    // enable all three for AVX-512 to be usable.
    printf("xgetbv xcr0=%#llx avx512 state %s\n", (unsigned long long)x,
           (x & 0xe6) == 0xe6 ? "enabled" : "not enabled");
  } else {
    printf("xgetbv unavailable (no osxsave)\n");
  }
  fflush(stdout);
  int errors = run_avx512();
  printf(errors ? "avx512 probe: FAILED (%d wrong lanes)\n" : "avx512 probe: ok\n", errors);
  return errors ? 1 : 0;
}
