// The iterative-deepening driver: searches the position of the side to move to growing depths
// within the limits it is given, asks its host at every poll whether to stop, and hands the
// host every finished iteration. It reads no input and writes no output.
#pragma once

#include <cstdint>

#include "board/platform.h"
#include "search/thread.h"

namespace quandrel {

// The limits of a search. The host may change ponder and infinite while the search runs
// (a ponder hit turns pondering into a search on the engine's own clock).
struct SearchLimits {
  int depth = kMaxPly - 1;  // the last iteration (at least 1, at most kMaxPly - 1)
  std::int64_t start = 0;   // the host's clock when the search began (ms)
  // The soft limit: no iteration starts past its half, and the search stops at the poll after
  // it unless the root score has fallen (noabort). The hard limit ends the search in any case.
  std::int64_t soft = 0;
  std::int64_t hard = 0;
  NodeCount nodes = 0;  // the search stops at the first poll past this many nodes; 0 for no limit
  int ponder = 0;       // on the opponent's time: neither the clock nor a mate found ends it
  int infinite = 0;     // without a clock: only the depth, a mate found or the host ends it
};

// The limits of the engine's search, under the names the search's code and tests use.
extern SearchLimits searchLimits;
inline constexpr auto& starttime = searchLimits.start;
inline constexpr auto& searchtime = searchLimits.soft;
inline constexpr auto& maxtime = searchLimits.hard;

// A finished iteration: its depth and score, the time since the start, the nodes of both
// kinds, and the principal variation.
struct IterationReport {
  int depth;
  int score;
  std::int64_t elapsed;
  NodeCount nodes;
  const Move* pv;
  int pvLength;
};

// Whoever asked for the search: its clock, its verdict at every poll, and the receiver of
// the iterations. The defaults are the wall clock, the search's own verdict and silence.
class SearchHost {
 public:
  virtual ~SearchHost() = default;
  virtual std::int64_t nowMs() { return currentTimeMs(); }
  // Asked at every poll (when searchReadsInput is set) once the first iteration is done, or
  // from the start while pondering: stopping is the search's own verdict from its limits and
  // any earlier stop. Returns whether the search stops.
  virtual bool stopNow(bool stopping) { return stopping; }
  virtual void iterationDone(const IterationReport&) {}
};

// The host of the running search; a silent default one when none runs.
extern SearchHost* searchHost;

// The end of a search: the first move of the principal variation (not checked for legality),
// the depth of the last iteration that ran (at most the limit), its score and the time.
struct SearchOutcome {
  Move best;
  int depth;
  int score;
  std::int64_t elapsed;
};

// Clears the node, evaluation and iteration counts and the stop flag, as a search begins.
void resetSearchCounters();

// Searches with searchLimits (whose start the caller sets) for host.
SearchOutcome think(SearchHost& host);

// Whether a search runs, and the depth and time the last one reached (for a status line).
struct SearchProgress {
  bool running = false;
  int finishedDepth = 0;
  std::int64_t finishedElapsed = 0;
};
extern SearchProgress searchProgress;

}  // namespace quandrel
