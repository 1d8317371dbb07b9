/*
 * Carries the game from one position to the next. Move text passes through parseMove to doMove,
 * which records the move, follows it in an open book and judges the position for the side now to
 * move.
 */
#include "engine/game.h"

#include "board/notation.h"
#include "board/position.h"

namespace quandrel {

Game game;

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

int Game::doMove(Move m) {
  position.recordMove(m);
  if (book.open) bookEliminate(m);
  HashKey key = position.keyFor(position.sideToMove);
  // The search's move ordering follows the game: its killers move one ply towards the root.
  threads.main().ageOrdering();
  Bitboard checkers = position.checkersOf(position.sideToMove);
  MoveList legal;
  position.generateMoves(checkers, position.sideToMove, legal);
  // While pondering, 1 says that no legal move is left; it does not stand for RESULT_REPETITION.
  if (pondering) return legal.size == 0 ? 1 : 0;
  // Draws are looked for only when a legal move exists, so a mating move counts as mate even if it
  // completes fifty moves.
  if (legal.size) return drawResult(position.isDraw(key, 2));
  return checkers ? RESULT_WHITE_MATED + position.sideToMove : RESULT_STALEMATE;
}

bool Game::setUp(const char* fen) {
  if (!setBoardFromFen(position, fen)) return false;
  book.open = 0;
  return true;
}

bool Game::takeBack(int n) {
  // Tested before the first undo, so a refusal leaves the position untouched.
  if (n > position.takeBackLimit()) return false;
  for (int i = 0; i < n; i++) position.undoMove();
  return true;
}

Move Game::playMoveText(char* text, int side, int* parsed) {
  Move m;
  int verdict = parseMove(position, text, side, kNoMove, m);
  if (parsed) *parsed = verdict;
  if (verdict <= 0) {
    if (reportUnplayableMove) reportUnplayableMove(text, verdict);
    return kNoMove;
  }
  doMove(m);
  return m;
}

}  // namespace quandrel
