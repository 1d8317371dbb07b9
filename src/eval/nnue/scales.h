// The network's sizes and the scales of its integer weights: plain constants, so that the
// files built for one instruction set (simd_*.cpp) include nothing else.
#pragma once

namespace quandrel::nnue {

inline constexpr int kInputs = 768;  // 2 colours x 6 piece types x 64 squares
inline constexpr int kHidden = 256;  // neurons per perspective

// The quantization, in one place. The hidden layer's weights and biases are the trained ones
// times kHiddenScale; a neuron's value is clipped to 0..kHiddenScale (the trained 0..1). The
// output weights are the trained ones times kOutputScale, the output bias the trained one
// times kHiddenScale * kOutputScale. The trained output is the score over kScoreScale
// centipawns (the sigmoid of the output is the expected result), so the engine's score is
// the integer output times kScoreScale / (kHiddenScale * kOutputScale).
inline constexpr int kHiddenScale = 255;
inline constexpr int kOutputScale = 256;
inline constexpr int kScoreScale = 400;
// The network's scores stay within this many centipawns, far from the mate scores, whatever
// a file holds (trained networks stay within a few thousand).
inline constexpr int kScoreLimit = 10000;
// The largest output weight a file may hold: the output sum (2 * kHidden values of at most
// kHiddenScale times a weight) stays far inside 32 bits in every code path.
inline constexpr int kMaxOutputWeight = 8191;
static_assert(2LL * kHidden * kHiddenScale * kMaxOutputWeight < (1LL << 31));

}  // namespace quandrel::nnue
