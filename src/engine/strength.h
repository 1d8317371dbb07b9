// Playing strength below the engine's best: an Elo level turns into a smaller node budget, a
// depth cap and a choice among a few of the best root moves, weighted by how much worse each
// scores, with a temperature that grows as the level falls. The choice draws from a generator
// the game owns and seeds at every new game. With the limit off nothing here takes part in a
// search.
#pragma once

#include <cstdint>

#include "board/platform.h"
#include "board/types.h"
#include "search/think.h"

namespace quandrel {

// The levels the options offer, from the lowest plan up.
inline constexpr int kMinElo = 1350;
inline constexpr int kMaxElo = 2000;
// The level whose plan is all but the full search: the plans run from kMinElo to here.
inline constexpr int kPlanTopElo = 2000;
inline constexpr int kDefaultElo = 1600;
// The most root moves the weakened search weighs against each other.
inline constexpr int kStrengthCandidates = 4;

// What a level asks of a search and of the choice of its move.
struct StrengthPlan {
  NodeCount nodes;  // the node budget of a move (the search stops at the poll past it)
  int depth;        // the last iteration
  int candidates;   // the root lines searched and weighed (at most kStrengthCandidates)
  int temperature;  // centipawns: a move that much worse is e (2.718...) times less likely
  int maxLoss;      // centipawns: a move scoring further below the best is never chosen
};

// The plan of a level (clamped to kMinElo..kMaxElo).
StrengthPlan strengthPlan(int elo);

// A root line as the choice weighs it.
struct CandidateLine {
  int score;
  int length;
  Move pv[kMaxPly];
};

// The strength setting and the game's generator of its random choices.
class Strength {
 public:
  bool limited = false;  // UCI_LimitStrength, the xboard option Limit Strength, --elo
  int elo = kDefaultElo;

  // Seeds the generator for a new game: from the fixed seed when one is set, else from the
  // clock, and from the number of the game, so that games differ and a set seed repeats them.
  void newGame();
  // A fixed seed (0: none, the clock decides).
  void setSeed(std::uint64_t seed) {
    fixedSeed_ = seed;
    games_ = 0;
    newGame();
  }
  // The next number of the generator (splitmix64).
  std::uint64_t next();

  // The index of the line played among count lines ranked best first (count at least 1).
  int choose(const CandidateLine* lines, int count, const StrengthPlan& plan);

 private:
  std::uint64_t fixedSeed_ = 0;
  std::uint64_t games_ = 0;
  std::uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

// Stands between a search and its host while the strength is limited: passes the clock, the
// polls and the root moves on, shows the host as many lines per iteration as it asked for,
// and keeps the lines of the last iteration that found all its candidates.
class StrengthHost : public SearchHost {
 public:
  StrengthHost(SearchHost& inner, int shownLines) : inner_(inner), shown_(shownLines) {}
  std::int64_t nowMs() override { return inner_.nowMs(); }
  bool stopNow(bool stopping) override { return inner_.stopNow(stopping); }
  void refreshLimits(SearchLimits& limits) override { inner_.refreshLimits(limits); }
  void rootMoveStarted(Move m, int number) override { inner_.rootMoveStarted(m, number); }
  void iterationDone(const IterationReport& r) override;

  // The lines of the last complete iteration, best first, and their number (0 before any).
  const CandidateLine* lines() const { return complete_; }
  int lineCount() const { return completeCount_; }

 private:
  SearchHost& inner_;
  int shown_;
  CandidateLine current_[kStrengthCandidates] = {};
  CandidateLine complete_[kStrengthCandidates] = {};
  int currentDepth_ = 0, currentCount_ = 0, completeCount_ = 0, mostLines_ = 0;
};

}  // namespace quandrel
