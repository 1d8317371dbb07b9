// The strong search's memory of cut-offs, owned by its worker: two killers per ply, a counter
// move for every previous move, and four kinds of history counts, each a typed table:
// - the butterfly history of quiet moves by side and from and to squares,
// - the capture history by moving piece, target square and captured piece,
// - the continuation histories of a quiet move after each earlier move of the line, by that
//   move's piece and target square, then the quiet move's own (the search reads the ones of
//   the moves one and two plies back).
// Every update moves a count by a bonus (a malus is a negative bonus) less the count's own
// share of it ("gravity"), so that no count leaves [-kHistoryMax, kHistoryMax] and recent
// results outweigh old ones.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "board/types.h"

namespace quandrel {

// The bound of every history count: small enough for 16 bits, large enough that a bonus of a
// deep cut-off (kHistoryBonusMax) moves a count by a few percent of its range.
inline constexpr int kHistoryMax = 16384;
inline constexpr int kHistoryBonusMax = 1536;

// One history count with the gravity update.
struct HistoryCount {
  std::int16_t value = 0;
  void update(int bonus) {
    int v = value + bonus - value * std::abs(bonus) / kHistoryMax;
    value = static_cast<std::int16_t>(v);
  }
  operator int() const { return value; }
};
static_assert(sizeof(HistoryCount) == 2, "a count is 16 bits");

// The bonus of a cut-off at this depth: growing with the depth (deeper cut-offs say more),
// capped so that one result never dominates a count.
inline int historyBonus(int depth) {
  int b = 300 * depth - 250;
  return b < 0 ? 0 : b > kHistoryBonusMax ? kHistoryBonusMax : b;
}

// A piece of a side and a square it moves to: the key of the continuation histories and the
// counter moves (16 piece slots, the piece type with the side as the fourth bit).
inline constexpr int kPieceSlots = 16;
inline int pieceToIndex(Move m) { return (m.side() << 3 | m.piece()) * 64 + m.to(); }
inline constexpr int kPieceToSize = kPieceSlots * 64;

// The continuation counts that follow one earlier move: by the later quiet move's piece and target.
struct ContinuationRow {
  HistoryCount counts[kPieceToSize];
  HistoryCount& of(Move m) { return counts[pieceToIndex(m)]; }
  int of(Move m) const { return counts[pieceToIndex(m)]; }
};

class StrongHistory {
 public:
  static constexpr int kKillerSlots = 128;  // per ply, aged towards the root after a game move

  Move killer(int ply) const { return killer_[ply]; }
  Move secondKiller(int ply) const { return killer2_[ply]; }
  // The move that last refuted this previous move (kNoMove after none, or after a null move).
  Move counter(Move previous) const { return previous ? counter_[pieceToIndex(previous)] : kNoMove; }

  int score(Move m) const { return butterfly_[m.side()][m.squares()]; }
  int captureScore(Move m) const { return capture_[m.piece()][m.to()][m.captured()]; }
  // The row of the continuation counts after this move.
  ContinuationRow& continuation(Move previous) { return continuation_[pieceToIndex(previous)]; }

  // A quiet move that cut off at this ply after previous (kNoMove at the root or after a null
  // move): the killer, and the counter move of previous.
  void quietCutoff(Move move, Move previous, int ply) {
    if (killer_[ply] != move) killer2_[ply] = killer_[ply];
    killer_[ply] = move;
    if (previous) counter_[pieceToIndex(previous)] = move;
  }
  void updateQuiet(Move m, int bonus) { butterfly_[m.side()][m.squares()].update(bonus); }
  void updateCapture(Move m, int bonus) { capture_[m.piece()][m.to()][m.captured()].update(bonus); }

  // After every game move: the killers move one ply towards the root, the butterfly counts halve.
  void age() {
    for (int k = 0; k < kKillerSlots - 1; k++) {
      killer_[k] = killer_[k + 1];
      killer2_[k] = killer2_[k + 1];
    }
    for (auto& side : butterfly_)
      for (HistoryCount& h : side) h.value /= 2;
  }
  void clear();

 private:
  Move killer_[kKillerSlots];
  Move killer2_[kKillerSlots];
  Move counter_[kPieceToSize];
  HistoryCount butterfly_[2][4096];  // by side, then Move::squares
  HistoryCount capture_[8][64][8];   // by piece, target square, captured piece
  // The continuation rows (2 MB) are allocated once with the history, not held in it: a
  // worker, and a pool that holds one, must fit on a thread's stack (Windows gives its main
  // thread 2 MB).
  std::unique_ptr<ContinuationRow[]> continuation_ = std::make_unique<ContinuationRow[]>(kPieceToSize);
};

inline void StrongHistory::clear() {
  for (Move& k : killer_) k = kNoMove;
  for (Move& k : killer2_) k = kNoMove;
  for (Move& k : counter_) k = kNoMove;
  for (auto& side : butterfly_)
    for (HistoryCount& h : side) h = {};
  for (auto& piece : capture_)
    for (auto& to : piece)
      for (HistoryCount& h : to) h = {};
  for (int i = 0; i < kPieceToSize; i++)
    for (HistoryCount& h : continuation_[i].counts) h = {};
}

}  // namespace quandrel
