// The worker's parts that both searches share: the poll, the counters, the PV table.
#include "search/search.h"

namespace quandrel {

void Worker::resetCounters() {
  rootScore[0] = 0;
  iteration = 0;
  seldepth = 0;
  stopped = 0;
  evalCount = 0;
  nodes = 0;
  qnodes = 0;
}

void Worker::clearOrdering() {
  clearHistory();
  for (auto& row : pvTable)  // the first root must not try an earlier search's move
    for (Move& m : row) m = kNoMove;
}

Move legalPvMove(Worker& t, int side, int i) {
  t.pos.generateMoves(t.pos.checkersOf(side), side, t.lists[0]);
  Move m = t.pvTable[0][i];
  return m && t.lists[0].contains(m) ? m : kNoMove;
}

void Worker::poll() {
  if (helper) {
    shownNodes.store(nodes, std::memory_order_relaxed);
    shownQnodes.store(qnodes, std::memory_order_relaxed);
    if (shared->helpersStop.load(std::memory_order_relaxed)) stopped = 1;
    return;
  }
  // The first iteration always completes, so that there is a move to play.
  if (iteration <= 1 && !limits.ponder) return;
  std::int64_t elapsed = host->nowMs() - limits.start;
  // An analysis has no clock: it runs until the host ends it.
  if (!limits.ponder && !limits.infinite && (elapsed > limits.hard || (elapsed > limits.soft && !rootScoreFell)))
    stopped = 1;
  if (limits.nodes && nodes + qnodes >= limits.nodes) stopped = 1;
  if (limits.readsInput) {
    stopped = host->stopNow(stopped != 0) ? 1 : 0;
    host->refreshLimits(limits);
  }
}

}  // namespace quandrel
