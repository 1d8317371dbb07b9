// The SSE2 kernels (this file is built with -msse2; see simd_vector.h).
#include <emmintrin.h>

#include "eval/nnue/scales.h"

namespace quandrel::nnue {
namespace {
// The unnamed namespace keeps this V, and the kernels built on it, apart from the AVX2 ones of the
// same names.
struct V {
  using R = __m128i;
  static constexpr int kLanes = 8;
  // The unaligned form, so rows need no 16-byte alignment.
  static R load(const void* p) { return _mm_loadu_si128(static_cast<const R*>(p)); }
  static void store(void* p, R v) { _mm_storeu_si128(static_cast<R*>(p), v); }
  static R add16(R a, R b) { return _mm_add_epi16(a, b); }
  static R sub16(R a, R b) { return _mm_sub_epi16(a, b); }
  static R clip(R v) { return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(kHiddenScale)); }
  static R madd(R a, R b) { return _mm_madd_epi16(a, b); }
  static R add32(R a, R b) { return _mm_add_epi32(a, b); }
  static R zero() { return _mm_setzero_si128(); }
  // Lanes 1, 2, 3, 4 plus their swapped halves 3, 4, 1, 2 give 4, 6, 4, 6; adding the swapped
  // neighbours leaves the total, 10, in the lowest lane.
  static int sum32(R v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
    return _mm_cvtsi128_si32(v);
  }
};
}  // namespace
}  // namespace quandrel::nnue

#include "eval/nnue/simd_vector.h"

namespace quandrel::nnue {
const Kernels kSse2Kernels{"sse2", updateVector, outputVector};
}  // namespace quandrel::nnue
