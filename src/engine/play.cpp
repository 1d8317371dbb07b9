// The engine's turn: the book or the search chooses the move, pondering and analysis decide
// what the search is for.
#include "board/position.h"
#include "engine/game.h"
#include "search/search.h"

namespace quandrel {

void GameHost::refreshLimits(SearchLimits& limits) {
  limits.ponder = game_.pondering;
  limits.infinite = game_.analyzeMode;
}

MoveDecision Game::decideMove(int depthLimit, const TimeBudget& budget, NodeCount nodeLimit, SearchHost& host,
                              const RootChoice& root) {
  threads.main().resetCounters();
  SearchLimits limits;
  limits.depth = depthLimit;
  limits.soft = budget.searchtime;
  limits.hard = budget.maxtime;
  limits.nodes = nodeLimit;
  limits.start = host.nowMs();
  limits.ponder = pondering;
  limits.infinite = analyzeMode;
  limits.root = root;
  // A Chess960 game is never played from the book.
  if (book.open && !analyzeMode && !position.chess960) {
    Move bookMove = bookChoice(static_cast<unsigned>(limits.start));
    if (bookMove && (root.moves.size == 0 || root.moves.contains(bookMove))) {
      threads.main().forgetRootMove();
      std::int64_t elapsed = host.nowMs() - limits.start;
      threads.setFinished(0, elapsed);
      return {bookMove, true, 0, threads.main().rootScore[0], elapsed};
    }
  }
  SearchOutcome s = threads.think(position, limits, host);
  return {s.best, false, s.depth, s.score, s.elapsed};
}

int Game::endPondering() {
  pondering = 0;
  if (!ponderMove) return -1;
  position.undoMove();
  ponderMove = kNoMove;
  return engineSide != position.sideToMove ? 1 : 0;
}

Move Game::legalPvMove(int side, int i) const {
  Move m = threads.main().pvTable[0][i];
  return m && isLegalRootMove(m, side) ? m : kNoMove;
}

int Game::startPondering() {
  ponderMove = legalPvMove(position.sideToMove, 1);
  if (ponderMove) {
    pondering = 1;
    if (doMove(ponderMove)) {
      pondering = 0;
      position.undoMove();
      ponderMove = kNoMove;
    }
  }
  return pondering ? 0 : -1;
}

bool Game::isLegalRootMove(Move m, int side) const {
  if (!m) return false;
  MoveList legal;
  position.generateMoves(position.checkersOf(side), side, legal);
  return legal.contains(m);
}

Move Game::firstLegalMove(int side) const {
  MoveList legal;
  position.generateMoves(position.checkersOf(side), side, legal);
  return legal.size > 0 ? legal.moves[0] : kNoMove;
}

}  // namespace quandrel
