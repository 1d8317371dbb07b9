// The strong search's correction of the static evaluation, owned by its worker: by side and
// pawn structure, the average amount by which the search's results differ from the static
// evaluation, which the search then adds to the evaluation of every node of that structure.
// Pawn structures the evaluation misjudges (a blocked centre, a weak pawn it does not see) are
// corrected once the search has met them a few times.
#pragma once

#include <algorithm>
#include <cstdint>

#include "board/position.h"

namespace quandrel {

class CorrectionHistory {
 public:
  static constexpr int kBits = 14;  // 16384 structures a side: 64 KB, and few collisions in a game
  // Corrections in 1/kGrain of a centipawn, so the average moves by small results too.
  static constexpr int kGrain = 32;
  // The largest correction, 128 centipawns: beyond it the evaluation is not wrong by a margin
  // but by a tactic, which the search must find itself.
  static constexpr int kMax = 128 * kGrain;
  // A result searched to depth d weighs min(d + 1, kMaxWeight) / kWeightScale in the average.
  static constexpr int kWeightScale = 256;
  static constexpr int kMaxWeight = 16;

  // The correction, in centipawns, of side's static evaluation in pos.
  int of(const Position& pos, int side) const { return entry(pos, side) / kGrain; }

  // A node of this depth searched to score against its static evaluation raw (before the
  // correction): the structure's average moves towards the difference.
  void update(const Position& pos, int side, int depth, int score, int raw) {
    std::int16_t& e = entry(pos, side);
    int target = std::clamp((score - raw) * kGrain, -kMax, kMax);
    int weight = std::min(depth + 1, kMaxWeight);
    e = static_cast<std::int16_t>(
        std::clamp((e * (kWeightScale - weight) + target * weight) / kWeightScale, -kMax, kMax));
  }
  void clear() {
    for (auto& side : table_)
      for (std::int16_t& e : side) e = 0;
  }

 private:
  // The structure's slot: a multiplicative hash of both sides' pawns.
  static std::size_t index(const Position& pos) {
    Bitboard pawns = pos.pieces[PAWN];
    std::uint64_t h = (pawns & pos.colors[WHITE]) * 0xD6E8FEB86659FD93ULL + (pawns & pos.colors[BLACK]);
    h *= 0x9FB21C651E98DF25ULL;
    return static_cast<std::size_t>(h >> (64 - kBits));
  }
  std::int16_t& entry(const Position& pos, int side) { return table_[side][index(pos)]; }
  std::int16_t entry(const Position& pos, int side) const { return table_[side][index(pos)]; }

  static_assert(kMax <= INT16_MAX, "a correction fits 16 bits");
  std::int16_t table_[2][1 << kBits] = {};
};

}  // namespace quandrel
