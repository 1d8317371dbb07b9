// The network's arithmetic in three versions, AVX2, SSE2 and plain C++, chosen once at
// start-up from what the CPU reports (QUANDREL_SIMD=scalar, sse2 or avx2 in the environment
// forces one the CPU has). Integer arithmetic throughout: every version gives the same numbers.
#pragma once

#include <cstdint>

#include "eval/nnue/scales.h"

namespace quandrel::nnue {

struct Kernels {
  const char* name;
  // dst = src + the rows add[0..addCount) - the rows sub[0..subCount) (each kHidden values;
  // the sums wrap at 16 bits, as no trained network's ever reach).
  void (*update)(const std::int16_t* src, std::int16_t* dst, const std::int16_t* const* add, int addCount,
                 const std::int16_t* const* sub, int subCount);
  // The output sum without its bias: the clipped us values times the first kHidden output
  // weights plus the clipped them values times the others.
  std::int32_t (*output)(const std::int16_t* us, const std::int16_t* them, const std::int16_t* weights);
};

// The version this CPU runs (chosen at the first call).
const Kernels& kernels();
// The version of that name when this CPU has it ("scalar", "sse2", "avx2"), else nullptr.
const Kernels* kernelsNamed(const char* name);

// The vector versions, each in a file of its own built for its instruction set (x86 only).
extern const Kernels kSse2Kernels;
extern const Kernels kAvx2Kernels;

}  // namespace quandrel::nnue
