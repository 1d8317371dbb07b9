// The strong search's time: its plan stays within the clock for every clock a front end may
// send, the moves of a session are counted as xboard counts them, and a search on a clock
// (with a clock of its own that the search itself drives) ends by its hard limit, counted
// from the ponder hit when it pondered first.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/fen.h"
#include "board/position.h"
#include "engine/clock.h"
#include "search/strong/time.h"
#include "search/threads.h"

using namespace quandrel;

namespace {

// Every clock of a grid: the maximum leaves the least overhead on the clock, half of it when
// moves to the control remain after this one, and the optimum lies within the maximum.
TEST(StrongTime, PlanStaysWithinTheClock) {
  for (std::int64_t left : {0, 1, 20, 30, 31, 100, 1000, 9999, 60000, 3600000, 86400000})
    for (int moves : {0, 1, 2, 3, 10, 40, 41, 1000, 2147483647})
      for (std::int64_t increment : {0, 1, 100, 600, 5000, 86400000})
        for (std::int64_t overhead : {0, 20, 1000}) {
          GameClock c{left, increment, moves, overhead};
          TimePlan p = strongTimePlan(c);
          SCOPED_TRACE(testing::Message()
                       << left << " ms, " << moves << " moves, +" << increment << ", overhead " << overhead);
          std::int64_t kept = overhead > 30 ? overhead : 30;
          EXPECT_GE(p.optimum, 0);
          EXPECT_LE(p.optimum, p.maximum);
          EXPECT_LE(p.maximum, left > kept ? left - kept : 0);
          if (moves != 1) {
            EXPECT_LE(p.maximum, left / 2);
          }
        }
}

// The moves to the control count the moves made since the game's first position (xboard
// starts its count there, whatever number the position's FEN gives the move).
TEST(StrongTime, SessionClock) {
  struct Case {
    int timeLeftCs, mps, played, secondsPerMove;
    std::int64_t timeLeft;
    int movesToGo;
  };
  const Case cases[] = {
      {6000, 40, 0, 0, 60000, 40},
      {6000, 40, 39, 0, 60000, 1},
      {6000, 40, 40, 0, 60000, 40},
      {6000, 40, 79, 0, 60000, 1},
      {6000, 0, 12, 0, 60000, 0},
      {0, 40, 3, 0, 0, 37},
      {-5, 1, 7, 0, 0, 1},
      {6000, 40, 5, 2, -1, 0},
      {kFixedDepthClockCs, 0, 0, 0, -1, 0},
      {2147483647, 0, 0, 0, 21474836470, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeLeftCs << " cs, mps " << c.mps << ", played " << c.played);
    GameClock g = sessionClock(c.timeLeftCs, c.mps, 250, c.played, c.secondsPerMove);
    EXPECT_EQ(g.timeLeft, c.timeLeft);
    EXPECT_EQ(g.movesToGo, c.movesToGo);
    if (c.timeLeft >= 0) {
      EXPECT_EQ(g.increment, 250);
    }
  }
  // A clock longer than a day is no game's: the plan gives way to the protocol's limits.
  EXPECT_FALSE(hasGameClock(sessionClock(2147483647, 0, 0, 0, 0)));
  EXPECT_TRUE(hasGameClock(sessionClock(8640000, 0, 0, 0, 0)));
  EXPECT_FALSE(hasGameClock(GameClock{}));
}

// A clock that the search drives: each look at it is a millisecond later. The host stops
// pondering when the clock reaches hitAt (and then gives the clock the plan is made from).
class SteppingHost : public SearchHost {
 public:
  std::int64_t now = 0;
  std::int64_t hitAt = -1;
  GameClock clockAtHit;
  std::int64_t nowMs() override { return now++; }
  void refreshLimits(SearchLimits& limits) override {
    if (hitAt >= 0 && now >= hitAt && limits.ponder) {
      limits.ponder = 0;
      limits.clock = clockAtHit;
    }
  }
};

SearchLimits clockLimits(SteppingHost& host, const GameClock& clock, bool ponder) {
  SearchLimits limits;
  limits.start = host.nowMs();
  limits.soft = limits.hard = INT64_MAX / 4;  // the protocol's limits, which the plan replaces
  limits.clock = clock;
  limits.ponder = ponder;
  return limits;
}

// A strong pool and a middlegame position.
class StrongClock : public ::testing::Test {
 protected:
  void SetUp() override {
    pool.setSearchMode(SearchMode::Strong);
    ASSERT_TRUE(setBoardFromFen(pos, "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 b - - 0 10"));
  }
  ThreadPool pool;
  Position pos;
};

// However the search goes, it ends by the first look at the clock past the plan's maximum
// (each poll looks twice: for the limit and for the ponder hit).
TEST_F(StrongClock, SearchEndsByTheHardLimit) {
  for (GameClock clock : {GameClock{400, 0, 1, 0}, GameClock{3000, 0, 0, 0}, GameClock{1000, 100, 0, 0},
                          GameClock{50, 0, 40, 0}, GameClock{0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << clock.timeLeft << " ms, " << clock.movesToGo << " moves");
    pool.clearMemory();
    SteppingHost host;
    SearchOutcome out = pool.think(pos, clockLimits(host, clock, false), host);
    EXPECT_TRUE(out.best);
    EXPECT_LE(out.elapsed, strongTimePlan(clock).maximum + 3);
  }
}

// Pondering ignores the clock; from the ponder hit on, the plan of the clock of that moment
// holds, counted from the hit.
TEST_F(StrongClock, PonderHitPlansFromTheHit) {
  SteppingHost host;
  host.hitAt = 300;
  host.clockAtHit = GameClock{500, 0, 1, 0};
  // The clock as pondering began was a tiny one: it must not end the search before the hit.
  SearchOutcome out = pool.think(pos, clockLimits(host, GameClock{40, 0, 1, 0}, true), host);
  EXPECT_TRUE(out.best);
  EXPECT_GE(out.elapsed, host.hitAt);
  EXPECT_LE(out.elapsed, host.hitAt + strongTimePlan(host.clockAtHit).maximum + 3);
}

}  // namespace
