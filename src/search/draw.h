// Draws by repetition, the fifty-move rule and insufficient material.
#pragma once

#include "board/position.h"

namespace quandrel {

enum : int { DRAW_NONE = 0, DRAW_REPETITION = 1, DRAW_FIFTY = 2, DRAW_MATERIAL = 3 };

inline int isDraw(HashKey key, int reps) {
  int c = count;
  if (c <= 4095) {
    if (pieceb[PAWN] | pieceb[ROOK] | pieceb[QUEEN]) return 0;
    if (bitcnt(colorb[WHITE]) > 2 || bitcnt(colorb[BLACK]) > 2) return 0;
    return DRAW_MATERIAL;
  }
  if (c > 102399) return DRAW_FIFTY;
  int index = c & kRingMask, fifty = c >> 10;
  int found = 0;
  for (int back = 2; back <= fifty; back++) {
    if (hstack[(index - back) & kRingMask] == key && ++found == reps) return DRAW_REPETITION;
  }
  return 0;
}

}  // namespace quandrel
