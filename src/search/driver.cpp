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
#include "search/threads.h"

namespace quandrel {

std::int64_t starttime;
std::int64_t searchtime;
std::int64_t maxtime;

TimeBudget timeBudget(int timeLeftCs, int movesPerSession, int incrementSec, int plyIndex, int secondsPerMove) {
  TimeBudget b;
  if (secondsPerMove > 0) {
    // A fixed time per move is used in full: the hard limit, a margin short of it, ends the
    // search, and the soft limit lies at twice that so that deepening goes on until then.
    std::int64_t perMove = static_cast<std::int64_t>(secondsPerMove) * 1000;
    b.maxtime = perMove > kMoveMarginMs ? perMove - kMoveMarginMs : 0;
    b.searchtime = 2 * b.maxtime;
    return b;
  }
  // Every figure in 64 bits: the front end may send any int.
  std::int64_t clockMs = timeLeftCs > 0 ? static_cast<std::int64_t>(timeLeftCs) * 10 : 0;
  std::int64_t incrementMs = incrementSec > 0 ? static_cast<std::int64_t>(incrementSec) * 1000 : 0;
  std::int64_t n = plyIndex / 2;
  std::int64_t movesLeft = movesPerSession > 0 ? movesPerSession + std::int64_t{1} - (n % movesPerSession) : 32;
  b.maxtime = clockMs * (incrementSec > 0 ? 3 : 2) / 10;
  // The increment arrives only after the move: the soft limit never passes the hard one.
  b.searchtime = clockMs / movesLeft + incrementMs;
  if (b.searchtime > b.maxtime) b.searchtime = b.maxtime;
  return b;
}

namespace {
// Whether a search runs, and the depth and time the last one reached (for the status line).
bool searchRunning = false;
int finishedDepth = 0;
std::int64_t finishedElapsed = 0;

unsigned long long asCount(NodeCount n) { return static_cast<unsigned long long>(n); }

// The nodes of all search threads.
NodeCount allNodes() { return nodes + qnodes + helperNodes() + helperQnodes(); }

void printThinking(std::int64_t elapsed) {
  if constexpr (kWindows) {
    std::printf("%d %d %d %llu ", iteration, rootScore[iteration], static_cast<int>(elapsed / 10), asCount(allNodes()));
  } else {
    std::printf("%2d %5d %6d %9llu  ", iteration, rootScore[iteration], static_cast<int>(elapsed / 10),
                asCount(allNodes()));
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

void printSearchStatus() {
  std::int64_t elapsed = searchRunning ? currentTimeMs() - starttime : finishedElapsed;
  int depth = searchRunning ? iteration : finishedDepth;
  int left = searchRunning ? rootMoveCount - rootMovesStarted : 0;
  std::printf("stat01: %d %llu %d %d %d", static_cast<int>(elapsed / 10), asCount(allNodes()), depth, left,
              rootMoveCount);
  if (searchRunning && rootMovesStarted > 0) {
    std::printf(" ");
    displaym(rootMoveCurrent);
  }
  std::printf("\n");
}

int calc(int depthLimit, int clockCs) {
  applySearchSettings();
  int side = onmove;
  Bitboard checkers = checkersOf(side);
  rootScore[0] = 0;
  iteration = 0;
  sabort = 0;
  evalCount = 0;
  nodes = 0;
  qnodes = 0;
  int n = gamePly / 2;
  TimeBudget budget = timeBudget(clockCs, mps, timeIncrement, gamePly, secondsPerMove);
  searchtime = budget.searchtime;
  maxtime = budget.maxtime;
  starttime = currentTimeMs();
  std::srand(static_cast<unsigned>(starttime));

  // At least one iteration always runs, and never more than the score table holds.
  int limit = depthLimit < 1 ? 1 : depthLimit > 63 ? 63 : depthLimit;
  std::int64_t elapsed = 0;
  Move bookMove = 0;
  if (book && !analyzeMode) {
    bookMove = bookChoice(static_cast<unsigned>(starttime));
    if (bookMove) pvTable[0][0] = bookMove;
  }
  if (!bookMove) {
    searchRunning = true;
    startHelpers(limit);
    for (iteration = 1; iteration <= limit; iteration++) {
      noabort = 0;
      rootScore[iteration] = search(checkers, side, iteration, 0, -32000, 32000, true, false);
      elapsed = currentTimeMs() - starttime;
      if (sabort && pvlength[0] == 0) {
        iteration--;
        break;
      }
      if (showThinking && pvlength[0] > 0) printThinking(elapsed);
      if (!pondering && (iteration >= 32000 - rootScore[iteration] || (!analyzeMode && elapsed > searchtime / 2)))
        break;
      if (sabort) break;
    }
    stopHelpers();
    searchRunning = false;
  } else {
    elapsed = currentTimeMs() - starttime;
  }

  finishedDepth = iteration < limit ? iteration : limit;
  finishedElapsed = elapsed;

  pondering = 0;
  if (ponderMove) {
    undoMove();
    ponderMove = 0;
    return engineSide != onmove ? 1 : 0;
  }
  // The front end keeps the game in analysis mode: the engine shows its thinking and moves nothing.
  if (analyzeMode) return RESULT_DONE;

  Move move = pvTable[0][0];
  if (!isLegalRootMove(move, side)) {
    // Nothing legal to play (the game is over on the board): stop playing instead of
    // making a move that does not belong to this position, and name the result.
    engineSide = -1;
    if (movenum[0] == 0) return announceResult(checkers ? RESULT_WHITE_MATED + side : RESULT_STALEMATE);
    return RESULT_NONE;
  }
  std::printf("%d. ... ", n + 1);
  displaym(move);
  std::printf("\n");
  if (showThinking) {
    int shown = iteration < limit ? iteration : limit;
    std::printf("\nkibitz W: %d Nodes: %llu QNodes: %llu Evals: %d cs: %d knps: %llu\n", rootScore[shown],
                asCount(nodes + helperNodes()), asCount(qnodes + helperQnodes()), evalCount,
                static_cast<int>(elapsed / 10), asCount(allNodes()) / static_cast<unsigned long long>(elapsed + 1));
  }
  return doMove(move);
}

}  // namespace quandrel
