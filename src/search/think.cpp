#include "search/think.h"

#include <cstring>

#include "eval/eval.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/threads.h"

namespace quandrel {

SearchLimits searchLimits;
SearchProgress searchProgress;

namespace {
SearchHost silentHost;
}
SearchHost* searchHost = &silentHost;

void resetSearchCounters() {
  rootScore[0] = 0;
  iteration = 0;
  seldepth = 0;
  sabort = 0;
  mainSearch.evalCount = 0;
  nodes = 0;
  qnodes = 0;
}

void clearSearchMemory() {
  clearHashTables();
  for (Move& k : killer) k = kNoMove;
  std::memset(historyTable, 0, sizeof historyTable);
  for (auto& row : pvTable)  // the first root must not try an earlier search's move
    for (Move& m : row) m = kNoMove;
}

SearchOutcome think(SearchHost& host) {
  applySearchSettings();
  searchHost = &host;
  resetSearchCounters();
  int side = game.sideToMove;
  Bitboard checkers = game.checkersOf(side);
  const SearchLimits& limits = searchLimits;
  // At least one iteration always runs, and never more than the score table holds.
  int limit = limits.depth < 1 ? 1 : limits.depth > kMaxPly - 1 ? kMaxPly - 1 : limits.depth;
  std::int64_t elapsed = 0;
  searchProgress.running = true;
  startHelpers(limit);
  for (iteration = 1; iteration <= limit; iteration++) {
    noabort = 0;
    rootScore[iteration] = search(checkers, side, iteration, 0, -kMate, kMate, true, false);
    elapsed = host.nowMs() - limits.start;
    // Stopped before any root move was searched: the last complete iteration stands.
    if (sabort && pvlength[0] == 0) {
      iteration--;
      break;
    }
    if (pvlength[0] > 0)
      host.iterationDone({iteration, rootScore[iteration], seldepth > iteration ? seldepth : iteration, elapsed,
                          nodes + qnodes + helperNodes() + helperQnodes(), pvTable[0], pvlength[0]});
    // A mate within the depth searched needs no deeper search; an iteration that took half
    // the soft limit would not finish the next one in time.
    if (!limits.ponder &&
        (iteration >= kMate - rootScore[iteration] || (!limits.infinite && elapsed > limits.soft / 2)))
      break;
    if (sabort) break;
  }
  stopHelpers();
  searchProgress.running = false;
  int depth = iteration < limit ? iteration : limit;
  searchProgress.finishedDepth = depth;
  searchProgress.finishedElapsed = elapsed;
  searchHost = &silentHost;
  return {pvTable[0][0], depth, rootScore[depth], elapsed};
}

}  // namespace quandrel
