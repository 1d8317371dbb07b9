/*
 * Supplies the plain C++ kernels and settles which version of the arithmetic runs. The first call
 * of kernels() runs choose(), which tries the name in the environment through kernelsNamed and
 * otherwise takes the first entry of kAll that cpuHas accepts. A name that is unknown, or that the
 * CPU lacks, is passed over silently.
 */
#include "eval/nnue/simd.h"

#include <cstdlib>
#include <cstring>

namespace quandrel::nnue {

namespace {

// The clipping of a hidden value to 0..kHiddenScale.
int clipped(int v) { return v < 0 ? 0 : v > kHiddenScale ? kHiddenScale : v; }

void updateScalar(const std::int16_t* src, std::int16_t* dst, const std::int16_t* const* add, int addCount,
                  const std::int16_t* const* sub, int subCount) {
  for (int i = 0; i < kHidden; i++) {
    int v = src[i];
    for (int k = 0; k < addCount; k++) v += add[k][i];
    for (int k = 0; k < subCount; k++) v -= sub[k][i];
    dst[i] = static_cast<std::int16_t>(v);  // wraps as the vector additions do
  }
}

std::int32_t outputScalar(const std::int16_t* us, const std::int16_t* them, const std::int16_t* weights) {
  std::int32_t sum = 0;
  // With weights up to kMaxOutputWeight the magnitude stays within 512 * 255 * 8191 = 1069416960,
  // so the sum fits 32 bits.
  for (int i = 0; i < kHidden; i++) sum += clipped(us[i]) * weights[i] + clipped(them[i]) * weights[kHidden + i];
  return sum;
}

const Kernels kScalar{"scalar", updateScalar, outputScalar};

#if defined(__x86_64__) || defined(__i386__)
bool cpuHas(const Kernels& k) {
  // Versions are told apart by address, so pass the objects themselves, not copies.
  if (&k == &kAvx2Kernels) return __builtin_cpu_supports("avx2");
  if (&k == &kSse2Kernels) return __builtin_cpu_supports("sse2");
  return true;
}
// Every version, the fastest first.
const Kernels* const kAll[] = {&kAvx2Kernels, &kSse2Kernels, &kScalar};
#else
bool cpuHas(const Kernels&) { return true; }
const Kernels* const kAll[] = {&kScalar};
#endif

const Kernels& choose() {
  if (const char* forced = std::getenv("QUANDREL_SIMD"))
    if (const Kernels* k = kernelsNamed(forced)) return *k;
  for (const Kernels* k : kAll)
    if (cpuHas(*k)) return *k;
  return kScalar;
}

}  // namespace

const Kernels* kernelsNamed(const char* name) {
  for (const Kernels* k : kAll)
    if (!std::strcmp(k->name, name) && cpuHas(*k)) return k;
  return nullptr;
}

const Kernels& kernels() {
  // Kept for the whole run: later changes to the environment have no effect.
  static const Kernels& chosen = choose();
  return chosen;
}

}  // namespace quandrel::nnue
