// The strong search's time: a plan of its own from the game's clock (SearchLimits::clock). A
// move has an optimum time and a maximum. The search stops at the maximum, a hard limit it
// never passes; after each iteration it ends once the time spent passes the optimum scaled by
// how the search goes: less while the best move stays and takes most of the root's nodes,
// more while it changes, while the other root moves take the nodes, and while the score falls.
// Without a clock (a fixed time per move, a depth, an analysis) the classic rule holds.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/time.h"

namespace quandrel {

// The time of one move: the optimum and the maximum (ms after the start of its search).
struct TimePlan {
  std::int64_t optimum;
  std::int64_t maximum;
};

// The plan for a move on this clock. The maximum leaves at least the overhead on the clock
// (the front end's pipes and scheduling) and time for the moves to the next control.
TimePlan strongTimePlan(const GameClock& clock);

// Whether the plan applies: a clock the front end gave, no longer than any game's.
bool hasGameClock(const GameClock& clock);

class StrongTime final : public TimeManager {
 public:
  void begin(SearchLimits& limits) override;
  void ponderHit(SearchLimits& limits, std::int64_t elapsed) override;
  bool iterationEnds(const Worker& w, std::int64_t elapsed) override;

  // The factor of the optimum after an iteration: its best move (and whether it differs from
  // the last iteration's), the share of the iteration's nodes it took (0 to 1) and how far
  // the score fell from the last iteration's.
  double scale(bool bestChanged, double bestShare, int scoreDrop);

 private:
  void plan(SearchLimits& limits, std::int64_t from);

  bool planned_ = false;      // on a game clock: the plan below holds
  std::int64_t optimum_ = 0;  // the optimum, counted from from_
  std::int64_t from_ = 0;     // ms after the start when the engine's own time began (a ponder hit)
  double changes_ = 0;        // the best move's changes, each iteration's worth halved by the next
  Move lastBest_ = kNoMove;
  int lastScore_ = 0;
};

}  // namespace quandrel
