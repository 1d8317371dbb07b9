/*
 * Loads a network from its bytes and scores a board with it. featureIndex picks the weight row of
 * a piece, refresh adds the rows of all pieces to the bias once per perspective, and outputScore
 * turns the two results into a bounded score. The stack in accumulator.cpp shares these steps, so
 * both must number the inputs alike.
 */
#include "eval/nnue/network.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "eval/nnue/simd.h"

// The network built into the program: eval/nnue/embedded.cpp (a library of its own, built
// once for both flavours of the engine).
extern "C" const unsigned char quandrelDefaultNetwork[];
extern "C" const unsigned char quandrelDefaultNetworkEnd[];

namespace quandrel::nnue {

namespace {

// The inputs' order of the piece types, which the piece codes (board/types.h) leave gaps in.
constexpr int kTypeIndex[8] = {-1, 0, 1, 5, -1, 2, 3, 4};

// Built byte by byte, lowest first, so the result does not depend on the machine's byte order or
// on alignment.
std::uint32_t read32(const unsigned char* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}
std::int16_t read16(const unsigned char* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

}  // namespace

// Own pieces take rows 0 to 383, the other side's 384 to 767. Black sees the board with its ranks
// flipped, so its knight on g8 (62) gives 64 + (62 ^ 56) = 70, the same row as White's on g1 seen
// by White.
int featureIndex(int perspective, int color, int type, int sq) {
  return (color != perspective) * 384 + kTypeIndex[type] * 64 + (perspective == WHITE ? sq : sq ^ 56);
}

bool parseNetwork(const unsigned char* data, std::size_t size, Network& net, const char*& why) {
  if (size < kHeaderSize || std::memcmp(data, kMagic, sizeof kMagic)) {
    why = "it is not a network file (no network header)";
    return false;
  }
  const unsigned char* p = data + sizeof kMagic;
  if (read32(p) != kVersion) {
    why = "its version is not the one this program reads";
    return false;
  }
  if (read32(p + 4) != kInputs || read32(p + 8) != kHidden) {
    why = "its layer sizes are not this program's";
    return false;
  }
  // The exact size is settled before the loops below, which read without any bounds check of their
  // own.
  if (size != kFileSize) {
    why = size < kFileSize ? "it is truncated" : "it is longer than a network";
    return false;
  }
  p = data + kHeaderSize;
  for (auto& row : net.hiddenWeights)
    for (std::int16_t& w : row) w = read16(p), p += 2;
  for (std::int16_t& b : net.hiddenBias) b = read16(p), p += 2;
  for (std::int16_t& w : net.outputWeights) {
    w = read16(p), p += 2;
    // A failure here comes after the hidden weights were stored, so on false the caller must
    // discard net.
    if (w > kMaxOutputWeight || w < -kMaxOutputWeight) {
      why = "an output weight is out of range";
      return false;
    }
  }
  net.outputBias = static_cast<std::int32_t>(read32(p));
  return true;
}

const Network& defaultNetwork() {
  // Parsed at the first call only, and later calls share the result; C++ makes this initialisation
  // safe between threads.
  static const std::unique_ptr<Network> net = [] {
    auto n = std::make_unique<Network>();
    const char* why = nullptr;
    std::size_t size = static_cast<std::size_t>(quandrelDefaultNetworkEnd - quandrelDefaultNetwork);
    if (!parseNetwork(quandrelDefaultNetwork, size, *n, why)) *n = Network{};  // a build fault; tests catch it
    return n;
  }();
  return *net;
}

int outputScore(const Network& net, const std::int16_t* us, const std::int16_t* them) {
  std::int64_t sum = kernels().output(us, them, net.outputWeights) + static_cast<std::int64_t>(net.outputBias);
  // Multiplies before dividing, in 64 bits, so the fraction is dropped only once, towards zero.
  std::int64_t score = sum * kScoreScale / (kHiddenScale * kOutputScale);
  return static_cast<int>(std::clamp<std::int64_t>(score, -kScoreLimit, kScoreLimit));
}

void refresh(const Network& net, const Position& pos, int perspective, std::int16_t* out) {
  // Room for the 32 pieces of a full chess board; pos must not hold more.
  const std::int16_t* rows[32];
  int n = 0;
  for (Bitboard b = pos.occupied(); b;) {
    int s = popLsb(b);
    int color = (pos.colors[BLACK] >> s) & 1;
    rows[n++] = net.hiddenWeights[featureIndex(perspective, color, pos.pieceOn(s), s)];
  }
  kernels().update(net.hiddenBias, out, rows, n, nullptr, 0);
}

// Computes both perspectives from the board alone, so it needs no stack and no earlier evaluation.
int evaluate(const Network& net, const Position& pos, int side) {
  alignas(64) std::int16_t values[2][kHidden];
  refresh(net, pos, WHITE, values[WHITE]);
  refresh(net, pos, BLACK, values[BLACK]);
  return outputScore(net, values[side], values[side ^ 1]);
}

}  // namespace quandrel::nnue
