#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "board/movegen.h"
#include "eval/eval.h"
#include "protocol/book.h"
#include "protocol/control.h"
#include "protocol/game.h"
#include "protocol/input.h"
#include "protocol/notation.h"
#include "search/search.h"

namespace quandrel {

std::int64_t starttime;
std::int64_t searchtime;
std::int64_t maxtime;

TimeBudget timeBudget(int timeLeftCs, int movesPerSession, int incrementSec, int plyIndex) {
  int n = plyIndex / 2;
  int movesLeft = movesPerSession > 0 ? movesPerSession + 1 - (n % movesPerSession) : 32;
  TimeBudget b;
  b.searchtime =
      static_cast<std::int64_t>(timeLeftCs) * 10 / movesLeft + static_cast<std::int64_t>(incrementSec) * 1000;
  b.maxtime = static_cast<std::int64_t>(timeLeftCs) * (incrementSec != 0 ? 3 : 2);
  return b;
}

namespace {
unsigned long long asCount(NodeCount n) { return static_cast<unsigned long long>(n); }

void printThinking(std::int64_t elapsed) {
  if constexpr (kWindows) {
    std::printf("%d %d %d %llu ", iteration, rootScore[iteration], static_cast<int>(elapsed / 10),
                asCount(nodes + qnodes));
  } else {
    std::printf("%2d %5d %6d %9llu  ", iteration, rootScore[iteration], static_cast<int>(elapsed / 10),
                asCount(nodes + qnodes));
  }
  displaypv();
  std::printf("\n");
}

bool isLegalRootMove(Move m, int side) {
  if (!m) return false;
  generateMoves(checkersOf(side), side, 0);
  for (int j = 0; j < movenum[0]; j++)
    if (movelist[0][j] == m) return true;
  return false;
}
}  // namespace

int calc(int depthLimit, int clockCs) {
  int side = onmove;
  Bitboard checkers = checkersOf(side);
  rootScore[0] = 0;
  iteration = 0;
  sabort = 0;
  evalCount = 0;
  nodes = 0;
  qnodes = 0;
  int n = (count & 1023) / 2;
  TimeBudget budget = timeBudget(clockCs, mps, timeIncrement, count & 1023);
  searchtime = budget.searchtime;
  maxtime = budget.maxtime;
  starttime = currentTimeMs();
  std::srand(static_cast<unsigned>(starttime));

  // At least one iteration always runs, and never more than the score table holds.
  int limit = depthLimit < 1 ? 1 : depthLimit > 63 ? 63 : depthLimit;
  std::int64_t elapsed = 0;
  Move bookMove = 0;
  if (book) {
    bookMove = bookChoice(static_cast<unsigned>(starttime));
    if (bookMove) pvTable[0][0] = bookMove;
  }
  if (!bookMove) {
    for (iteration = 1; iteration <= limit; iteration++) {
      noabort = 0;
      rootScore[iteration] = search(checkers, side, iteration, 0, -32000, 32000, true, false);
      elapsed = currentTimeMs() - starttime;
      if (sabort && pvlength[0] == 0) {
        iteration--;
        break;
      }
      if (showThinking && pvlength[0] > 0) printThinking(elapsed);
      if (!pondering && (iteration >= 32000 - rootScore[iteration] || elapsed > searchtime / 2)) break;
      if (sabort) break;
    }
  } else {
    elapsed = currentTimeMs() - starttime;
  }

  pondering = 0;
  if (ponderMove) {
    undoMove();
    ponderMove = 0;
    return engineSide != onmove ? 1 : 0;
  }

  Move move = pvTable[0][0];
  if (!isLegalRootMove(move, side)) {
    // Nothing legal to play (the game is over on the board): stop playing instead of
    // making a move that does not belong to this position.
    engineSide = -1;
    if (movenum[0] == 0) return checkers ? RESULT_WHITE_MATED + side : RESULT_STALEMATE;
    return RESULT_NONE;
  }
  std::printf("%d. ... ", n + 1);
  displaym(move);
  std::printf("\n");
  if (!analyzeMode && showThinking) {
    int shown = iteration < limit ? iteration : limit;
    std::printf("\nkibitz W: %d Nodes: %llu QNodes: %llu Evals: %d cs: %d knps: %llu\n", rootScore[shown],
                asCount(nodes), asCount(qnodes), evalCount, static_cast<int>(elapsed / 10),
                asCount(nodes + qnodes) / static_cast<unsigned long long>(elapsed + 1));
  }
  return doMove(move);
}

}  // namespace quandrel
