// Draws by repetition, the fifty-move rule and insufficient material.
#pragma once

#include "board/movegen.h"
#include "board/position.h"

namespace quandrel {

enum : int { DRAW_NONE = 0, DRAW_REPETITION = 1, DRAW_FIFTY = 2, DRAW_MATERIAL = 3 };

// The squares of a1's colour.
inline constexpr Bitboard kDarkSquares = 0xAA55AA55AA55AA55ULL;

// True when no sequence of legal moves can end in mate: bare kings, a single knight or bishop
// against the bare king, or only bishops (of either side) all on squares of one colour. With
// any other minor pieces, one on each side included, a mate can still happen, if only with the
// help of the mated side.
inline bool deadPosition() {
  if (pieceb[PAWN] | pieceb[ROOK] | pieceb[QUEEN]) return false;
  Bitboard minors = pieceb[KNIGHT] | pieceb[BISHOP];
  if (bitcnt(minors) <= 1) return true;
  if (pieceb[KNIGHT]) return false;
  return (minors & kDarkSquares) == 0 || (minors & ~kDarkSquares) == 0;
}

// True when side, in check from checkers, has no legal move; the moves go to the list of ply.
inline bool isMated(Bitboard checkers, int side, int ply) {
  generateMoves(checkers, side, ply);
  return movenum[ply] == 0;
}

inline int isDraw(HashKey key, int reps) {
  int c = count;
  if (c <= 4095) return deadPosition() ? DRAW_MATERIAL : DRAW_NONE;
  if (c > 102399) return DRAW_FIFTY;
  int index = c & kRingMask, fifty = c >> 10;
  int found = 0;
  for (int back = 2; back <= fifty; back++) {
    if (hstack[(index - back) & kRingMask] == key && ++found == reps) return DRAW_REPETITION;
  }
  return 0;
}

}  // namespace quandrel
