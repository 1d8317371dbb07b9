// A search thread's hidden values along the line it searches: one entry per move made since
// the root, brought up to date only when a position is evaluated, from the nearest entry below
// it that is, by the features the moves between them changed (a full refresh when none is).
#pragma once

#include "eval/nnue/network.h"

namespace quandrel::nnue {

// The inputs a move changes, for both perspectives alike: at most two pieces leave a square
// and two arrive (a castling; a capture is one leaving, a promotion a pawn leaving and
// another piece arriving).
struct FeatureChange {
  struct Piece {
    int color, type, sq;
  };
  Piece added[2], removed[2];
  int addCount = 0, removedCount = 0;
};
FeatureChange changeOf(Move m, const CastlingTable& castling);

class AccumulatorStack {
 public:
  // The stack holds the root and one entry per ply the search reaches.
  static constexpr int kEntries = kMaxPly + 2;

  // Forgets every entry: the next evaluation computes afresh.
  void reset() {
    top_ = 0;
    entries_[0].computed = false;
  }
  void push(Move m) {
    Entry& e = entries_[++top_];
    e.move = m;
    e.computed = false;
  }
  void pop() { top_--; }
  // The score for side of pos, the position the pushed moves lead to.
  int evaluate(const Network& net, const Position& pos, int side);
  // The hidden values of perspective as they stand after evaluate (for the tests).
  const std::int16_t* values(int perspective) const { return entries_[top_].values[perspective]; }

 private:
  struct Entry {
    alignas(64) std::int16_t values[2][kHidden];
    Move move;  // the move that led here from the entry below
    bool computed;
  };
  void bringUpToDate(const Network& net, const Position& pos);
  Entry entries_[kEntries];
  int top_ = 0;
};

}  // namespace quandrel::nnue
