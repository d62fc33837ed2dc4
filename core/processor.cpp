/*
 * Asks the compiler's processor check about AVX2 on x86 and answers false elsewhere.
 */
#include "core/processor.h"

bool processor_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}
