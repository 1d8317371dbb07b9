#include "engine/game.h"

#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "engine/book.h"
#include "engine/control.h"
#include "search/draw.h"
#include "search/ordering.h"

namespace quandrel {

void (*reportUnplayableMove)(const char* text, int parsed) = nullptr;

int doMove(Move m) {
  recordMove(m);
  if (book) bookEliminate(m);
  HashKey key = HASHP(onmove);
  ageOrdering();
  Bitboard checkers = checkersOf(onmove);
  generateMoves(checkers, onmove, 0);
  if (pondering) return movenum[0] == 0 ? 1 : 0;
  if (movenum[0]) return isDraw(key, 2);
  return checkers ? RESULT_WHITE_MATED + onmove : RESULT_STALEMATE;
}

bool _parse_fen(const char* text) {
  if (!setBoardFromFen(text)) return false;
  book = 0;
  return true;
}

bool takeBack(int n) {
  if (n > takeBackLimit()) return false;
  for (int i = 0; i < n; i++) undoMove();
  return true;
}

Move playMoveText(char* text, int side, int* parsed) {
  int m = parseMove(text, side, 0);
  if (parsed) *parsed = m;
  if (m <= 0) {
    if (reportUnplayableMove) reportUnplayableMove(text, m);
    return 0;
  }
  doMove(m);
  return m;
}

}  // namespace quandrel
