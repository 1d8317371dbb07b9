// The time budget of a search: the soft limit (ms) after which no new iteration starts past
// its half and the search stops at its next poll, and the hard limit (ms). The soft limit
// never passes the hard one, except with a fixed time per move (st), which lets the hard
// limit alone end the search.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/clock.h"

using namespace quandrel;

namespace {

struct BudgetCase {
  const char* what;
  int timeLeftCs, mps, incrementMs, plyIndex, secondsPerMove;
  std::int64_t searchtime, maxtime;
};

const BudgetCase kBudgetCases[] = {
    // Sudden death, five minutes left: 32 moves to go, hard limit 20 % of the clock.
    {"five minutes, no increment", 30000, 0, 0, 0, 0, 9375, 60000},
    {"the move number does not matter without moves per session", 30000, 0, 0, 57, 0, 9375, 60000},
    // An increment adds to the soft limit and raises the hard limit to 30 %.
    {"two-second increment", 6000, 0, 2000, 0, 0, 3875, 18000},
    {"level 0 2 12 with two minutes left", 12000, 0, 12000, 0, 0, 15750, 36000},
    // 40 moves per session: 41 moves to go at move 0, 2 at move 39, 41 again at move 40.
    {"40 per session, white's first move", 30000, 40, 0, 0, 0, 7317, 60000},
    {"40 per session, black's first move", 30000, 40, 0, 1, 0, 7317, 60000},
    {"40 per session, move 2", 30000, 40, 0, 2, 0, 7500, 60000},
    // Half the clock for the last move of a session would pass the hard limit: it is the soft one too.
    {"40 per session, white's 40th move", 30000, 40, 0, 78, 0, 60000, 60000},
    {"40 per session, black's 40th move", 30000, 40, 0, 79, 0, 60000, 60000},
    {"40 per session, the next session begins", 30000, 40, 0, 80, 0, 7317, 60000},
    {"one move per session", 30000, 1, 0, 33, 0, 60000, 60000},
    // 30 per session at move 10: 21 moves to go.
    {"moves per session and increment", 9000, 30, 5000, 20, 0, 9285, 27000},
    // The -sd switch sets a clock of 99999999 cs: the limits must not overflow.
    {"practically unlimited clock", 99999999, 0, 0, 0, 0, 31249999, 199999998},
    // A clock of more than a day (time 99999999999 reads as the largest int) gets at most the
    // budget of five minutes; a day itself still counts.
    {"largest clock", 2147483647, 0, 0, 0, 0, 9375, 60000},
    {"a day and a centisecond", 8640001, 0, 0, 0, 0, 9375, 60000},
    {"a day", 8640000, 0, 0, 0, 0, 2700000, 17280000},
    {"largest moves per session", 30000, 2147483647, 0, 0, 0, 0, 60000},
    {"largest moves per session, late in the session", 30000, 2147483647, 0, 1000, 0, 0, 60000},
    {"largest increment", 30000, 0, 2147483647, 0, 0, 90000, 90000},
    {"one centisecond left", 1, 0, 0, 0, 0, 0, 2},
    {"nothing left", 0, 0, 0, 0, 0, 0, 0},
    {"a negative clock is an empty one", -500, 0, 2000, 0, 0, 0, 0},
    // The increment is added after the move: with less than it on the clock the soft limit
    // stays at the hard one (0 1 1 with 50 ms left: 15 ms, not 1015).
    {"nothing left but an increment", 0, 0, 3000, 0, 0, 0, 0},
    {"50 ms and a one-second increment", 5, 0, 1000, 0, 0, 15, 15},
    {"half a second and a one-second increment", 50, 0, 1000, 0, 0, 150, 150},
    {"ten seconds and a one-second increment", 1000, 0, 1000, 0, 0, 1312, 3000},
    // st: the whole time per move less a margin, whatever the clock and the level say;
    // the soft limit, twice the hard one, never ends the deepening.
    {"st 10: at most 500 ms kept back", 30000, 40, 0, 78, 10, 19000, 9500},
    {"st 1 with an increment and an almost empty clock: 100 ms kept back", 5, 0, 1000, 0, 1, 1800, 900},
    {"st 1 with an unlimited clock", 99999999, 0, 0, 0, 1, 1800, 900},
    {"largest st", 30000, 0, 0, 0, 2147483647, 4294967293000, 2147483646500},
};

TEST(TimeBudget, LimitsFromClockAndLevel) {
  for (const BudgetCase& c : kBudgetCases) {
    SCOPED_TRACE(c.what);
    TimeBudget b = timeBudget(c.timeLeftCs, c.mps, c.incrementMs, c.plyIndex, c.secondsPerMove);
    EXPECT_EQ(b.searchtime, c.searchtime);
    EXPECT_EQ(b.maxtime, c.maxtime);
  }
}

// An iteration that ends after more than half the soft limit is the last one: 4687 ms for
// five minutes on the clock.
TEST(TimeBudget, HalfOfTheSoftLimit) { EXPECT_EQ(timeBudget(30000, 0, 0, 0).searchtime / 2, 4687); }

// Within one session of 40 moves the soft limit for the same clock only grows as the
// session's end comes nearer, and starts over with the next session.
TEST(TimeBudget, SoftLimitGrowsTowardsTheSessionEnd) {
  std::int64_t previous = 0;
  for (int ply = 0; ply < 80; ply++) {
    std::int64_t t = timeBudget(30000, 40, 0, ply).searchtime;
    EXPECT_GE(t, previous) << "ply " << ply;
    previous = t;
  }
  EXPECT_EQ(timeBudget(30000, 40, 0, 80).searchtime, timeBudget(30000, 40, 0, 0).searchtime);
}

// The budget from a clock in milliseconds (as UCI's go sends it): the share per move plus the
// increment, at most the hard limit of 20 % (30 % with an increment) of the clock; and a fixed
// time per move (st, movetime) used up to a margin, with the soft limit twice the hard one.
TEST(TimeBudget, FromMillisecondsAndFixedTimes) {
  struct Case {
    const char* what;
    std::int64_t clockMs, incrementMs, movesLeft;
    std::int64_t searchtime, maxtime;
  };
  const Case cases[] = {
      {"10 s + 0.1 s, sudden death", 10000, 100, kSuddenDeathMoves, 412, 3000},
      {"5 s for 40 moves (41 reckoned)", 5000, 0, 41, 121, 1000},
      {"the last move before the control", 5000, 0, 2, 1000, 1000},
      {"an empty clock", 0, 100, 32, 0, 0},
      {"a negative clock and increment are empty ones", -50, -100, 32, 0, 0},
      {"no moves left counts as one", 6000, 0, 0, 1200, 1200},
      {"a clock of more than a day gets at most five minutes' budget", INT64_MAX / 8, 0, kSuddenDeathMoves, 9375,
       60000},
      {"the same with many moves to go", INT64_MAX / 8, 0, INT64_MAX / 8, 1, 60000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TimeBudget b = clockBudget(c.clockMs, c.incrementMs, c.movesLeft);
    EXPECT_EQ(b.searchtime, c.searchtime);
    EXPECT_EQ(b.maxtime, c.maxtime);
  }
  // The clock in centiseconds (xboard's) gives the same budget, a fractional increment too.
  TimeBudget a = timeBudget(1000, 0, 100, 0), b = clockBudget(10000, 100, kSuddenDeathMoves);
  EXPECT_EQ(a.searchtime, b.searchtime);
  EXPECT_EQ(a.maxtime, b.maxtime);
  TimeBudget fixed = moveTimeBudget(300, 50);
  EXPECT_EQ(fixed.maxtime, 250);
  EXPECT_EQ(fixed.searchtime, 500);
  fixed = moveTimeBudget(10, 20);  // shorter than the margin: the first iteration alone
  EXPECT_EQ(fixed.maxtime, 0);
  EXPECT_EQ(fixed.searchtime, 0);
}

}  // namespace
