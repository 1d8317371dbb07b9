// The AVX2 kernels (this file is built with -mavx2; see simd_vector.h).
#include <immintrin.h>

#include "eval/nnue/scales.h"

namespace quandrel::nnue {
namespace {
struct V {
  using R = __m256i;
  static constexpr int kLanes = 16;
  static R load(const void* p) { return _mm256_loadu_si256(static_cast<const R*>(p)); }
  static void store(void* p, R v) { _mm256_storeu_si256(static_cast<R*>(p), v); }
  static R add16(R a, R b) { return _mm256_add_epi16(a, b); }
  static R sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
  static R clip(R v) {
    return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(kHiddenScale));
  }
  // Adds neighbouring products into eight 32-bit sums; with a clipped and weights up to
  // kMaxOutputWeight, a pair reaches at most 2 * 255 * 8191 = 4177410.
  static R madd(R a, R b) { return _mm256_madd_epi16(a, b); }
  static R add32(R a, R b) { return _mm256_add_epi32(a, b); }
  static R zero() { return _mm256_setzero_si256(); }
  // Adds the upper four lanes to the lower four, then folds twice more: 0x4E swaps the 64-bit
  // halves, 0xB1 the neighbours.
  static int sum32(R v) {
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return _mm_cvtsi128_si32(s);
  }
};
}  // namespace
}  // namespace quandrel::nnue

#include "eval/nnue/simd_vector.h"

namespace quandrel::nnue {
// The extern declaration in simd.h, which must come first, gives this const object external
// linkage, so that simd.cpp can link to it.
const Kernels kAvx2Kernels{"avx2", updateVector, outputVector};
}  // namespace quandrel::nnue
