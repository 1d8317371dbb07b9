// The vector versions of the kernels, one template over the register width. Included only by
// the files built for an instruction set (simd_sse2.cpp, simd_avx2.cpp), each of which
// defines V, the operations of its registers, before it includes this.
#pragma once

#include "eval/nnue/simd.h"

namespace quandrel::nnue {
namespace {

void updateVector(const std::int16_t* src, std::int16_t* dst, const std::int16_t* const* add, int addCount,
                  const std::int16_t* const* sub, int subCount) {
  constexpr int kRegisters = kHidden / V::kLanes;
  static_assert(kHidden % V::kLanes == 0);
  V::R row[kRegisters];
  for (int r = 0; r < kRegisters; r++) row[r] = V::load(src + r * V::kLanes);
  for (int k = 0; k < addCount; k++)
    for (int r = 0; r < kRegisters; r++) row[r] = V::add16(row[r], V::load(add[k] + r * V::kLanes));
  for (int k = 0; k < subCount; k++)
    for (int r = 0; r < kRegisters; r++) row[r] = V::sub16(row[r], V::load(sub[k] + r * V::kLanes));
  for (int r = 0; r < kRegisters; r++) V::store(dst + r * V::kLanes, row[r]);
}

std::int32_t outputVector(const std::int16_t* us, const std::int16_t* them, const std::int16_t* weights) {
  V::R sum = V::zero();
  for (int i = 0; i < kHidden; i += V::kLanes) {
    sum = V::add32(sum, V::madd(V::clip(V::load(us + i)), V::load(weights + i)));
    sum = V::add32(sum, V::madd(V::clip(V::load(them + i)), V::load(weights + kHidden + i)));
  }
  return V::sum32(sum);
}

}  // namespace
}  // namespace quandrel::nnue
