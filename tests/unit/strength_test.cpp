// The strength levels as a game plays them: a limited game's search stays within its level's
// node budget and depth, its weaker moves never pass over a mate, give the queen away or allow
// a mate in one, and the game's seed decides its choices.

#include "engine/strength.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/notation.h"
#include "engine/game.h"
#include "search/worker.h"

using namespace quandrel;

namespace {

std::string text(Move m) {
  char t[kMoveTextSize];
  moveText(m, t);
  return t;
}

struct Choice {
  std::string move;
  int depth;
  NodeCount nodes;
};

// The move the game plays in the position at the level, in a new game with the seed.
Choice choose(Game& g, const char* fen, int elo, std::uint64_t seed) {
  g.strength.limited = true;
  g.strength.elo = elo;
  g.strength.setSeed(seed);
  g.threads.clearMemory();
  EXPECT_TRUE(g.setUp(fen)) << fen;
  SearchHost host;  // the wall clock, no input, no output
  MoveDecision d = g.decideMove(kMaxPly - 1, kUnlimitedTime, 0, host);
  return {text(d.move), d.depth, g.threads.nodesSearched()};
}

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* kMiddle = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
// The levels up to the middle of the range (the higher ones search for seconds).
constexpr int kLevels[] = {kMinElo, 1450, 1600, 1750};

TEST(Strength, SearchesWithinTheLevelsBudgetAndDepth) {
  auto g = std::make_unique<Game>();
  for (const char* fen : {kStart, kMiddle}) {
    for (int elo : kLevels) {
      SCOPED_TRACE(std::string(fen) + " at " + std::to_string(elo));
      StrengthPlan plan = strengthPlan(elo);
      Choice c = choose(*g, fen, elo, 7);
      EXPECT_LE(c.depth, plan.depth);
      // The budget is looked at once per poll, and the search counts the nodes it unwinds through.
      EXPECT_LE(c.nodes, plan.nodes + 2 * kPollNodes);
    }
  }
}

// Positions with a mate to play, or moves no level plays (the queen left to be taken, a mate
// in one allowed).
struct Trap {
  const char* fen;
  std::vector<std::string> never;  // empty: the mate Qd8 is played
  const char* why;
};

const Trap kTraps[] = {
    // Qd8 mates on the back rank; every other move lets the game go on.
    {"6k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1", {}, "mate in one"},
    // The queen on d4 is attacked by the pawn on e5: a king move or a pawn move leaves it.
    {"4k3/8/8/4p3/3Q4/8/P7/4K3 w - - 0 1",
     {"e1d1", "e1d2", "e1e2", "e1f1", "e1f2", "a2a3", "a2a4"},
     "the queen left en prise"},
    // Black threatens Qxg2 mate (the bishop on b7 covers g2): f3 and g3 stop it; the rook's
    // moves along the first rank and the h-pawn's do not, and Ra8+ only gives the rook away.
    {"6k1/1b3ppp/6q1/8/8/8/5PPP/R5K1 w - - 0 1",
     {"a1a8", "h2h3", "h2h4", "a1b1", "a1c1", "a1d1", "a1e1"},
     "mate in one allowed"},
};

TEST(Strength, WeakerMovesKeepClearOfMatesAndLostQueens) {
  auto g = std::make_unique<Game>();
  for (const Trap& t : kTraps) {
    for (int elo : kLevels) {
      for (std::uint64_t seed = 1; seed <= 8; seed++) {
        SCOPED_TRACE(std::string(t.why) + " at " + std::to_string(elo) + ", seed " + std::to_string(seed));
        Choice c = choose(*g, t.fen, elo, seed);
        if (t.never.empty()) {
          EXPECT_EQ(c.move, "d1d8") << "the mate";
        }
        for (const std::string& m : t.never) EXPECT_NE(c.move, m);
      }
    }
  }
}

TEST(Strength, TheSeedDecidesTheChoices) {
  auto g = std::make_unique<Game>();
  std::set<std::string> seen;
  for (std::uint64_t seed = 1; seed <= 16; seed++) {
    Choice first = choose(*g, kStart, kMinElo, seed);
    Choice again = choose(*g, kStart, kMinElo, seed);
    EXPECT_EQ(first.move, again.move) << "seed " << seed;
    seen.insert(first.move);
  }
  // The lowest level weighs several openings of almost equal score: the seeds choose among them.
  EXPECT_GE(seen.size(), 2u);
}

}  // namespace
