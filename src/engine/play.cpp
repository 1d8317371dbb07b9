#include "engine/play.h"

#include "board/position.h"
#include "engine/book.h"
#include "engine/control.h"
#include "engine/game.h"
#include "search/search.h"

namespace quandrel {

MoveDecision decideMove(int depthLimit, const TimeBudget& budget, NodeCount nodeLimit, SearchHost& host) {
  resetSearchCounters();
  searchLimits.depth = depthLimit;
  searchLimits.soft = budget.searchtime;
  searchLimits.hard = budget.maxtime;
  searchLimits.nodes = nodeLimit;
  searchLimits.start = host.nowMs();
  if (book && !analyzeMode) {
    Move bookMove = bookChoice(static_cast<unsigned>(searchLimits.start));
    if (bookMove) {
      mainSearch.forgetRootMove();
      std::int64_t elapsed = host.nowMs() - searchLimits.start;
      searchProgress.finishedDepth = 0;
      searchProgress.finishedElapsed = elapsed;
      return {bookMove, true, 0, rootScore[0], elapsed};
    }
  }
  SearchOutcome s = think(host);
  return {s.best, false, s.depth, s.score, s.elapsed};
}

int endPondering() {
  pondering = 0;
  if (!ponderMove) return -1;
  game.undoMove();
  ponderMove = kNoMove;
  return engineSide != game.sideToMove ? 1 : 0;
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
  game.generateMoves(game.checkersOf(side), side, mainSearch.lists[0]);
  return mainSearch.lists[0].contains(m);
}

}  // namespace quandrel
