#include "protocol/game.h"

#include <cstdio>

#include "board/movegen.h"
#include "protocol/book.h"
#include "protocol/control.h"
#include "search/draw.h"
#include "search/ordering.h"

namespace quandrel {

int doMove(Move m) {
  recordMove(m);
  if (book) bookEliminate(m);
  HashKey key = HASHP(onmove);
  ageOrdering();
  Bitboard checkers = checkersOf(onmove);
  generateMoves(checkers, onmove, 0);
  if (pondering) return movenum[0] == 0 ? 1 : 0;
  if (movenum[0]) {
    int r = isDraw(key, 2);
    if (r == DRAW_REPETITION)
      std::printf("1/2-1/2 {Draw by Repetition}\n");
    else if (r == DRAW_FIFTY)
      std::printf("1/2-1/2 {Draw by Fifty Move Rule}\n");
    else if (r == DRAW_MATERIAL)
      std::printf("1/2-1/2 {Insufficient material}\n");
    return r;
  }
  if (checkers) {
    if (!analyzeMode) std::printf(onmove == WHITE ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
    return RESULT_WHITE_MATED + onmove;
  }
  if (!analyzeMode) std::printf(kWindows ? "1/2-1/2 {Stalemate}\n" : "1/2-1/2 {}\n");
  return RESULT_STALEMATE;
}

}  // namespace quandrel
