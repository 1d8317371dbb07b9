/*
 * Steps one shared position forward and back. A move is recorded first and its result then judged
 * for the side that must reply. Setting up a position closes the book, so opening it has to come
 * afterwards.
 */
#include "engine/game.h"

#include "board/notation.h"
#include "board/position.h"

namespace quandrel {

int drawResult(Draw d) {
  switch (d) {
    case Draw::Repetition:
      return kResultRepetition;
    case Draw::Fifty:
      return kResultFifty;
    case Draw::Material:
      return kResultMaterial;
    default:
      return kResultDone;
  }
}

void Game::recordGameMove(Move m) {
  position.recordMove(m);
  // bookEliminate compares m with the book move at gamePly - 1, so the move must already be
  // recorded.
  if (book.open) bookEliminate(m);
  // The search's move ordering follows the game: its killers move one ply towards the root.
  threads.ageOrdering();
}

int Game::doMove(Move m) {
  recordGameMove(m);
  HashKey key = position.keyFor(position.sideToMove);
  Bitboard checkers = position.checkersOf(position.sideToMove);
  MoveList legal;
  position.generateMoves(checkers, position.sideToMove, legal);
  if (legal.size) return drawResult(position.isDraw(key, 2));
  // Having no legal move outranks any draw; the side to move is the mated one: 5 + 0 for white, 5
  // + 1 for black.
  return checkers ? kResultWhiteMated + position.sideToMove : kResultStalemate;
}

bool Game::doPredictedMove(Move m) {
  recordGameMove(m);
  return firstLegalMove(position.sideToMove) != kNoMove;
}

bool Game::setUp(const char* fen) {
  if (!setBoardFromFen(position, fen)) return false;
  book.open = 0;
  return true;
}

bool Game::takeBack(int n) {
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
  // The game's result is dropped here: callers see only the move.
  doMove(m);
  return m;
}

}  // namespace quandrel
