#include "search/strong/time.h"

#include <algorithm>

#include "search/worker.h"

namespace quandrel {

namespace {
// Under sudden death, the moves a plan spreads the clock over (each move plans anew, so the
// share of what is left shrinks slowly as the game goes on).
constexpr int kSuddenDeathHorizon = 35;
// The most moves to a control reckoned with (a long session is planned as this many moves).
constexpr int kMostMovesToGo = 50;
// Kept back on every move for the front end: xboard counts the pipes and the time until both
// programs are scheduled on a loaded machine (tens of ms), and a move's search stops at a poll
// a few ms after the limit.
constexpr std::int64_t kLeastOverheadMs = 30;
// The maximum: at most this many optima, and at most this share of the clock (on the last move
// to a control, which leaves only itself to plan for, the larger share).
constexpr std::int64_t kMaximumRatio = 5;
constexpr double kMaximumShare = 0.5;
constexpr double kLastMoveShare = 0.8;
// With moves to a control, one move more is planned for than there are, so that the last
// ones before the control keep something in hand.
constexpr int kSpareMoves = 1;
// The scale's bounds.
constexpr double kLeastScale = 0.35;
constexpr double kMostScale = 2.5;
}  // namespace

bool hasGameClock(const GameClock& clock) { return clock.timeLeft >= 0 && clock.timeLeft <= kLongestGameClockMs; }

TimePlan strongTimePlan(const GameClock& clock) {
  std::int64_t overhead = std::max(clock.overhead, kLeastOverheadMs);
  std::int64_t left = std::max<std::int64_t>(clock.timeLeft - overhead, 0);
  std::int64_t increment = std::max<std::int64_t>(clock.increment, 0);
  int movesToGo = clock.movesToGo > 0 ? std::min(clock.movesToGo, kMostMovesToGo) : kSuddenDeathHorizon;
  // The time of this move and of the ones after it to the horizon, each less its overhead.
  std::int64_t pool = std::max<std::int64_t>(clock.timeLeft + increment * (movesToGo - 1) - overhead * movesToGo, 0);
  TimePlan p;
  p.optimum = pool / (movesToGo + (clock.movesToGo > 0 ? kSpareMoves : 0));
  double share = movesToGo == 1 ? kLastMoveShare : kMaximumShare;
  p.maximum = std::min(static_cast<std::int64_t>(static_cast<double>(left) * share), p.optimum * kMaximumRatio);
  p.optimum = std::min(p.optimum, p.maximum);
  return p;
}

void StrongTime::plan(SearchLimits& limits, std::int64_t from) {
  TimePlan p = strongTimePlan(limits.clock);
  optimum_ = p.optimum;
  from_ = from;
  // Within an iteration only the maximum stops the search: the soft limit of the poll lies there.
  limits.hard = limits.soft = from + p.maximum;
}

void StrongTime::begin(SearchLimits& limits) {
  planned_ = hasGameClock(limits.clock);
  changes_ = 0;
  lastBest_ = kNoMove;
  lastScore_ = 0;
  if (planned_) plan(limits, 0);
}

// The engine's own time begins now: the plan is made again from the clock of this moment,
// counted from here (the search so far was on the opponent's time).
void StrongTime::ponderHit(SearchLimits& limits, std::int64_t elapsed) {
  planned_ = hasGameClock(limits.clock);
  if (planned_) plan(limits, elapsed);
}

double StrongTime::scale(bool bestChanged, double bestShare, int scoreDrop) {
  changes_ = changes_ / 2 + (bestChanged ? 1 : 0);
  // A best move that has not changed for a while: 0.7; changed at every iteration: up to 1.7.
  double stability = 0.7 + 0.5 * changes_;
  // All the nodes on the best move: 0.6; a fifth of them: 1.4.
  double effort = 0.6 + (1 - std::clamp(bestShare, 0.0, 1.0));
  // Half a pawn lost since the last iteration: 1.5.
  double falling = 1 + std::clamp(scoreDrop, 0, 50) / 100.0;
  return std::clamp(stability * effort * falling, kLeastScale, kMostScale);
}

bool StrongTime::iterationEnds(const Worker& w, std::int64_t elapsed) {
  if (!planned_) return halfTheSoftLimitSpent(w.limits, elapsed);
  Move best = w.pvTable[0][0];
  int score = w.rootScore[w.iteration];
  NodeCount total = w.rootEffort.total();
  double share = total > 0 ? static_cast<double>(w.rootEffort.of(best)) / static_cast<double>(total) : 1.0;
  double s = scale(w.iteration > 1 && best != lastBest_, share, w.iteration > 1 ? lastScore_ - score : 0);
  lastBest_ = best;
  lastScore_ = score;
  return static_cast<double>(elapsed - from_) >= static_cast<double>(optimum_) * s;
}

}  // namespace quandrel
