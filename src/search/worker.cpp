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

Move Worker::legalPvMove(int side, int i) {
  pos.generateMoves(pos.checkersOf(side), side, lists[0]);
  Move m = pvTable[0][i];
  return m && lists[0].contains(m) ? m : kNoMove;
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
    int pondered = limits.ponder;
    host->refreshLimits(limits);
    if (pondered && !limits.ponder && timing) timing->ponderHit(limits, host->nowMs() - limits.start);
  }
}

bool ClassicTime::iterationEnds(const Worker& w, std::int64_t elapsed) {
  return halfTheSoftLimitSpent(w.limits, elapsed);
}

}  // namespace quandrel
