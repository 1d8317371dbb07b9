#include "engine/clock.h"

namespace quandrel {

namespace {
TimeBudget budgetOf(std::int64_t clockMs, std::int64_t incrementMs, std::int64_t movesLeft) {
  TimeBudget b;
  if (clockMs < 0) clockMs = 0;
  if (incrementMs < 0) incrementMs = 0;
  if (movesLeft < 1) movesLeft = 1;
  b.maxtime = clockMs * (incrementMs > 0 ? 3 : 2) / 10;
  // The increment arrives only after the move: the soft limit never passes the hard one.
  b.searchtime = clockMs / movesLeft + incrementMs;
  if (b.searchtime > b.maxtime) b.searchtime = b.maxtime;
  return b;
}

// xboard's clock in centiseconds as milliseconds, in 64 bits (the front end may send any int);
// a negative clock is an empty one.
std::int64_t clockMsOf(int timeLeftCs) { return timeLeftCs > 0 ? static_cast<std::int64_t>(timeLeftCs) * 10 : 0; }
}  // namespace

TimeBudget clockBudget(std::int64_t clockMs, std::int64_t incrementMs, std::int64_t movesLeft) {
  TimeBudget b = budgetOf(clockMs, incrementMs, movesLeft);
  if (clockMs > kLongestClockMs) {
    TimeBudget most = budgetOf(kStandInClockMs, 0, kSuddenDeathMoves);
    if (b.searchtime > most.searchtime) b.searchtime = most.searchtime;
    if (b.maxtime > most.maxtime) b.maxtime = most.maxtime;
  }
  return b;
}

TimeBudget moveTimeBudget(std::int64_t perMoveMs, std::int64_t marginMs) {
  // A fixed time per move is used in full: the hard limit, a margin short of it, ends the
  // search, and the soft limit lies at twice that so that deepening goes on until then.
  TimeBudget b;
  b.maxtime = perMoveMs > marginMs ? perMoveMs - marginMs : 0;
  b.searchtime = 2 * b.maxtime;
  return b;
}

std::int64_t fixedMoveMarginMs(std::int64_t perMoveMs) {
  std::int64_t margin = perMoveMs / 10;
  return margin < kMoveMarginMs ? kMoveMarginMs : margin > kMaxMoveMarginMs ? kMaxMoveMarginMs : margin;
}

GameClock sessionClock(int timeLeftCs, int movesPerSession, int incrementMs, int movesPlayed, int secondsPerMove) {
  GameClock c;
  if (secondsPerMove > 0 || timeLeftCs == kFixedDepthClockCs) return c;
  c.timeLeft = clockMsOf(timeLeftCs);
  c.increment = incrementMs > 0 ? incrementMs : 0;
  if (movesPerSession > 0) c.movesToGo = movesPerSession - (movesPlayed > 0 ? movesPlayed : 0) % movesPerSession;
  return c;
}

TimeBudget timeBudget(int timeLeftCs, int movesPerSession, int incrementMs, int plyIndex, int secondsPerMove) {
  if (secondsPerMove > 0) {
    std::int64_t perMoveMs = static_cast<std::int64_t>(secondsPerMove) * 1000;
    return moveTimeBudget(perMoveMs, fixedMoveMarginMs(perMoveMs));
  }
  // Every figure in 64 bits: the front end may send any int.
  std::int64_t clockMs = clockMsOf(timeLeftCs);
  std::int64_t n = plyIndex / 2;
  std::int64_t movesLeft =
      movesPerSession > 0 ? movesPerSession + std::int64_t{1} - (n % movesPerSession) : kSuddenDeathMoves;
  if (timeLeftCs == kFixedDepthClockCs) return budgetOf(clockMs, incrementMs, movesLeft);
  return clockBudget(clockMs, incrementMs, movesLeft);
}

}  // namespace quandrel
