// What the processor the program runs on can do, for the code that picks its fastest kernels
// when it runs rather than when it is built.
#pragma once

// Whether the processor runs AVX2 instructions; false on processors of other families.
bool processor_has_avx2();
