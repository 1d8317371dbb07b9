// The strong search's neural evaluation: 768 inputs per perspective (the piece type, its
// colour as seen from the perspective's side, its square, mirrored vertically for Black), a
// hidden layer of kHidden neurons per perspective with a clipped ReLU, the two perspectives
// concatenated side to move first, one output. Integer weights; the scales are below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/position.h"
#include "eval/nnue/scales.h"

namespace quandrel::nnue {

struct Network {
  alignas(64) std::int16_t hiddenWeights[kInputs][kHidden];
  alignas(64) std::int16_t hiddenBias[kHidden];
  alignas(64) std::int16_t outputWeights[2 * kHidden];  // the side to move's neurons first
  std::int32_t outputBias;
};

// The file: kMagic, the version, the inputs and the hidden size (4-byte little-endian
// numbers), then the hidden weights (input by input), the hidden biases, the output weights
// (2-byte little-endian numbers) and the output bias (4 bytes): kFileSize bytes, no more.
inline constexpr char kMagic[8] = {'Q', 'N', 'D', 'R', 'L', 'N', 'E', 'T'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = sizeof kMagic + 3 * 4;
inline constexpr std::size_t kFileSize = kHeaderSize + 2 * (kInputs * kHidden + kHidden + 2 * kHidden) + 4;

// Reads a network from the bytes of a file; on failure says why (a sentence without a full stop).
bool parseNetwork(const unsigned char* data, std::size_t size, Network& net, const char*& why);
// The network built into the program (parsed once, at the first call).
const Network& defaultNetwork();

// The input of a piece of colour `color` and type `type` on square sq seen from perspective.
int featureIndex(int perspective, int color, int type, int sq);

// The hidden values (before the clipping) of perspective for pos, computed afresh.
void refresh(const Network& net, const Position& pos, int perspective, std::int16_t* out);
// The score (centipawns) of the hidden values of the side to move (us) and the other side.
int outputScore(const Network& net, const std::int16_t* us, const std::int16_t* them);
// The score for side of the position (centipawns, material included), computed afresh.
int evaluate(const Network& net, const Position& pos, int side);

}  // namespace quandrel::nnue
