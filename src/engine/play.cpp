#include "engine/play.h"

#include "board/position.h"
#include "engine/book.h"
#include "engine/control.h"
#include "engine/game.h"
#include "search/search.h"

namespace quandrel {

void GameHost::refreshLimits(SearchLimits& limits) {
  limits.ponder = pondering;
  limits.infinite = analyzeMode;
}

MoveDecision decideMove(int depthLimit, const TimeBudget& budget, NodeCount nodeLimit, SearchHost& host) {
  searchPool.main().resetCounters();
  SearchLimits limits;
  limits.depth = depthLimit;
  limits.soft = budget.searchtime;
  limits.hard = budget.maxtime;
  limits.nodes = nodeLimit;
  limits.start = host.nowMs();
  limits.ponder = pondering;
  limits.infinite = analyzeMode;
  // A Chess960 game is never played from the book.
  if (book && !analyzeMode && !game.chess960) {
    Move bookMove = bookChoice(static_cast<unsigned>(limits.start));
    if (bookMove) {
      searchPool.main().forgetRootMove();
      std::int64_t elapsed = host.nowMs() - limits.start;
      searchPool.setFinished(0, elapsed);
      return {bookMove, true, 0, searchPool.main().rootScore[0], elapsed};
    }
  }
  SearchOutcome s = searchPool.think(game, limits, host);
  return {s.best, false, s.depth, s.score, s.elapsed};
}

int endPondering() {
  pondering = 0;
  if (!ponderMove) return -1;
  game.undoMove();
  ponderMove = kNoMove;
  return engineSide != game.sideToMove ? 1 : 0;
}

Move legalPvMove(int side, int i) {
  Move m = searchPool.main().pvTable[0][i];
  return m && isLegalRootMove(m, side) ? m : kNoMove;
}

int doponder() {
  ponderMove = legalPvMove(game.sideToMove, 1);
  if (ponderMove) {
    pondering = 1;
    if (doMove(ponderMove)) {
      pondering = 0;
      game.undoMove();
      ponderMove = kNoMove;
    }
  }
  return pondering ? 0 : -1;
}

bool isLegalRootMove(Move m, int side) {
  if (!m) return false;
  MoveList legal;
  game.generateMoves(game.checkersOf(side), side, legal);
  return legal.contains(m);
}

Move firstLegalMove(int side) {
  MoveList legal;
  game.generateMoves(game.checkersOf(side), side, legal);
  return legal.size > 0 ? legal.moves[0] : kNoMove;
}

}  // namespace quandrel
