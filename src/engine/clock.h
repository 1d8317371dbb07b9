// The clock: how much of the time left a move may use.
#pragma once

#include <cstdint>

#include "search/think.h"

namespace quandrel {

// Time budget in milliseconds for a move at the given ply index: the soft limit, after which
// no iteration starts past its half and the search stops at its next poll, and the hard limit.
// secondsPerMove > 0 (the st command) replaces the clock and the level.
// clock is the clock itself, for the strong search's own plan (the protocol fills it).
struct TimeBudget {
  std::int64_t searchtime;
  std::int64_t maxtime;
  GameClock clock = {};
};
// Kept back from a fixed time per move (st): a tenth of it, at least kMoveMarginMs and at most
// kMaxMoveMarginMs. The front end's clock also counts the pipes and the time until both
// programs are scheduled: on a machine with four times more work than cores, xboard read a
// move 50 ms after the engine's clock said it was sent, so a twentieth lost games at st 1.
inline constexpr std::int64_t kMoveMarginMs = 20;
inline constexpr std::int64_t kMaxMoveMarginMs = 500;
std::int64_t fixedMoveMarginMs(std::int64_t perMoveMs);
TimeBudget timeBudget(int timeLeftCs, int movesPerSession, int incrementMs, int plyIndex, int secondsPerMove = 0);

// The budget for clockMs on the clock, incrementMs added after each move and movesLeft moves
// (counted with the move to make) to the next time control: the soft limit is the clock's
// share per move plus the increment, the hard limit 20 % of the clock (30 % with an
// increment); the soft limit never passes the hard one.
TimeBudget clockBudget(std::int64_t clockMs, std::int64_t incrementMs, std::int64_t movesLeft);

// A fixed time per move: the hard limit marginMs short of it, the soft limit twice the hard one.
TimeBudget moveTimeBudget(std::int64_t perMoveMs, std::int64_t marginMs);

// The clock itself for a search that plans its own time, as xboard sets it: timeLeftCs on
// the clock, movesPerSession moves to each control (0: sudden death) of which movesPlayed are
// made (counted from the game's first move, as the front end counts them), incrementMs after
// each move. No clock with a fixed time per move or the -sd switch's clock.
GameClock sessionClock(int timeLeftCs, int movesPerSession, int incrementMs, int movesPlayed, int secondsPerMove);

// No time limit at all.
inline constexpr TimeBudget kUnlimitedTime = {INT64_MAX / 4, INT64_MAX / 4};

// The clock of the -sd switch (centiseconds): practically unlimited, and reckoned as it is.
inline constexpr int kFixedDepthClockCs = 99999999;
// Any other clock longer than a day is no game's clock (an overflow or a placeholder): its
// budget is at most that of five minutes in sudden death, the engine's clock before any time
// command (9.375 s, hard limit 60 s).
inline constexpr std::int64_t kLongestClockMs = kLongestGameClockMs;
inline constexpr std::int64_t kStandInClockMs = 5LL * 60 * 1000;

// The moves to reckon with under sudden death.
inline constexpr std::int64_t kSuddenDeathMoves = 32;

}  // namespace quandrel
