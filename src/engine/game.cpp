#include "engine/game.h"

#include "board/notation.h"
#include "board/position.h"
#include "engine/book.h"
#include "engine/control.h"

namespace quandrel {

Position game;

void (*reportUnplayableMove)(const char* text, int parsed) = nullptr;

int drawResult(Draw d) {
  switch (d) {
    case Draw::Repetition:
      return RESULT_REPETITION;
    case Draw::Fifty:
      return RESULT_FIFTY;
    case Draw::Material:
      return RESULT_MATERIAL;
    default:
      return RESULT_DONE;
  }
}

int doMove(Move m) {
  game.recordMove(m);
  if (book) bookEliminate(m);
  HashKey key = game.keyFor(game.sideToMove);
  // The search's move ordering follows the game: its killers move one ply towards the root.
  searchPool.main().ageOrdering();
  Bitboard checkers = game.checkersOf(game.sideToMove);
  MoveList legal;
  game.generateMoves(checkers, game.sideToMove, legal);
  if (pondering) return legal.size == 0 ? 1 : 0;
  if (legal.size) return drawResult(game.isDraw(key, 2));
  return checkers ? RESULT_WHITE_MATED + game.sideToMove : RESULT_STALEMATE;
}

bool _parse_fen(const char* text) {
  if (!setBoardFromFen(game, text)) return false;
  book = 0;
  return true;
}

bool takeBack(int n) {
  if (n > game.takeBackLimit()) return false;
  for (int i = 0; i < n; i++) game.undoMove();
  return true;
}

Move playMoveText(char* text, int side, int* parsed) {
  Move m;
  int verdict = parseMove(game, text, side, kNoMove, m);
  if (parsed) *parsed = verdict;
  if (verdict <= 0) {
    if (reportUnplayableMove) reportUnplayableMove(text, verdict);
    return kNoMove;
  }
  doMove(m);
  return m;
}

}  // namespace quandrel
