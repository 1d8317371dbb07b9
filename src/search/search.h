// What the two searches share below the worker: the scores, the draw rules of a node, the
// root's first move, the null move's reduction, the moves that may be reduced.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/params.h"
#include "search/worker.h"

namespace quandrel {

// Scores: a side mated at ply p scores p - kMate, so the mate nearest the root scores
// furthest from zero; kMate is also the bound of the full window.
inline constexpr int kMate = 32000;
// The score of mating on the next ply from ply 0: at ply p, kMateNextPly - p is the best any move can score.
inline constexpr int kMateNextPly = kMate - 1;

// Null-move reduction for a node of the given depth whose static estimate lies margin above beta.
inline int nullReduction(const SearchParams& p, int depth, int margin) {
  int n = 0;
  if (margin >= p.nullMarginMin) {
    n = 1;
    for (int t : p.nullMarginThresholds) n += t <= margin;
  }
  int r = (depth + n + p.nullReductionBase) / p.nullReductionDivisor;
  return r > depth ? depth : r;
}

// Quiet moves late in the list may be searched shallower; a pawn's move to or from near the
// promotion rank is kept at full depth.
inline bool reducible(Move m) {
  if (m.captured() || m.promotion()) return false;
  if (m.piece() == PAWN) {
    int rank = rankOf(m.to());
    if (rank <= 1 || rank >= 6) return false;
  }
  return true;
}

// Returns the move at index i of the root principal variation of w when it is legal for side in
// w's position (whose legal moves are left in the list of ply 0).
Move legalPvMove(Worker& w, int side, int i);

inline bool Worker::drawn(Bitboard checkers, int side, int ply, HashKey key, int& result) {
  // A mate given on the hundredth half-move wins: the fifty-move rule yields to it.
  Draw draw = pos.isDraw(key, 1);
  if (draw == Draw::Fifty && checkers && pos.isMated(checkers, side, lists[ply])) {
    result = ply - kMate;
    return true;
  }
  if (draw != Draw::None) {
    result = 0;
    return true;
  }
  return false;
}

inline Move Worker::rootFirstMove(int side, int depth) {
  Move first = legalPvMove(*this, side, 0);
  if (!helper) {
    rootMoveCount = lists[0].size;
    rootMovesStarted = 0;
    shared->mainIteration.store(depth, std::memory_order_relaxed);
  }
  return first;
}

}  // namespace quandrel
