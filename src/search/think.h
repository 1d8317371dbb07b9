// What a search is asked and how it answers: its limits, the host it reports to, and its
// outcome. The iterative-deepening driver (ThreadPool::think, search/threads.h) reads no input
// and writes no output: it asks its host at every poll whether to stop, and hands the host
// every finished iteration.
#pragma once

#include <cstdint>

#include "board/platform.h"
#include "board/position.h"
#include "board/types.h"

namespace quandrel {

inline constexpr int kMaxMultiPv = 64;  // the most root moves one search reports lines for

// What a search looks at in the root and reports: the root moves it may play (none listed:
// every legal move), the number of best lines each iteration reports (multiPv, 1 to
// kMaxMultiPv, the default 1 being the plain search) and, for a mate search, the most moves
// a mate may take to end the search (0 for none).
struct RootChoice {
  int multiPv = 1;
  int mate = 0;
  // Empty unless filled: a move list is trivially made, and a choice made on the stack (as
  // the protocols make theirs) would otherwise list whatever the stack held.
  MoveList moves = {};
};

// A clock longer than a day is no game's clock (an overflow or a placeholder).
inline constexpr std::int64_t kLongestGameClockMs = 24LL * 3600 * 1000;

// The engine's clock as the front end gave it, for a search that plans its own time (the
// strong search's, search/strong/time.h); the soft and hard limits below are the plan of the
// classic one. timeLeft is -1 without a clock (a fixed time per move, a depth, an analysis).
struct GameClock {
  std::int64_t timeLeft = -1;  // ms on the engine's clock as the move begins
  std::int64_t increment = 0;  // ms added after each move
  int movesToGo = 0;           // moves to the next time control, this one counted; 0 for sudden death
  std::int64_t overhead = 0;   // ms the front end's side of each move takes (a UCI option)
};

// The limits of a search, handed to it as a value. While it runs, only its host may change
// ponder, infinite, start and clock (refreshLimits): a ponder hit turns pondering into a search on
// the engine's own clock, the end of an analysis stops it.
struct SearchLimits {
  int depth = kMaxPly - 1;  // the last iteration (at least 1, at most kMaxPly - 1)
  std::int64_t start = 0;   // the host's clock when the search began (ms)
  // The soft limit: no iteration starts past its half, and the search stops at the poll after
  // it unless the root score has fallen. The hard limit ends the search in any case.
  std::int64_t soft = 0;
  std::int64_t hard = 0;
  NodeCount nodes = 0;  // the search stops at the first poll past this many nodes; 0 for no limit
  int ponder = 0;       // on the opponent's time: neither the clock nor a mate found ends it
  int infinite = 0;     // without a clock: only the depth, a mate found or the host ends it
  // Whether the poll every kPollNodes nodes asks the host to decide (the host looks for input
  // there). Tools that search without a front end clear it.
  bool readsInput = true;
  GameClock clock;
  RootChoice root;
};

// A finished iteration: its depth and score, the time since the start, the nodes of both
// kinds, and the principal variation.
struct IterationReport {
  int depth;
  int score;
  int seldepth;  // the deepest ply reached so far (quiescence included), at least the depth
  std::int64_t elapsed;
  NodeCount nodes;
  const Move* pv;
  int pvLength;
  // With several lines per iteration (RootChoice::multiPv above 1): this one's rank, 1 the
  // best, and the number asked for; both 1 in the plain search.
  int line = 1;
  int multiPv = 1;
};

// Whoever asked for the search: its clock, its verdict at every poll, and the receiver of
// the iterations. The defaults are the wall clock, the search's own verdict and silence.
class SearchHost {
 public:
  virtual ~SearchHost() = default;
  virtual std::int64_t nowMs() { return currentTimeMs(); }
  // Asked at every poll (when the limits read input) once the first iteration is done, or
  // from the start while pondering: stopping is the search's own verdict from its limits and
  // any earlier stop. Returns whether the search stops.
  virtual bool stopNow(bool stopping) { return stopping; }
  // Before the search and after every stopNow: the host brings the limits it may change up to
  // date (see SearchLimits).
  virtual void refreshLimits(SearchLimits&) {}
  virtual void iterationDone(const IterationReport&) {}
  // The main worker begins to search a root move, the number-th of its iteration.
  virtual void rootMoveStarted(Move, int) {}
};

// The end of a search: the first move of the principal variation (not checked for legality),
// the depth of the last iteration that ran (at most the limit), its score and the time.
struct SearchOutcome {
  Move best;
  int depth;
  int score;
  std::int64_t elapsed;
};

// What the protocols show of the searches, running or done (ThreadPool::progress): whether
// one runs, the depth and time the last one reached, whether it was stopped, and the counts.
struct SearchProgress {
  bool running = false;
  int finishedDepth = 0;
  std::int64_t finishedElapsed = 0;
  // The last search ended at a poll (its clock, its node limit or its host), not at its
  // depth limit or a mate found.
  bool stopped = false;
  // The search as it stands: its start on the host's clock, the iteration being searched,
  // the legal root moves, how many of them the iteration has begun and the one it searches.
  std::int64_t start = 0;
  int iteration = 0;
  int rootMoves = 0;
  int rootMovesStarted = 0;
  Move rootMove = kNoMove;
  // The nodes and quiescence nodes of every thread, the evaluations of the main thread.
  NodeCount nodes = 0;
  NodeCount qnodes = 0;
  int evals = 0;
};

}  // namespace quandrel
