// The strong search through the thread pool, as the protocols run it: it finds short mates
// with their exact distance (the bound table keeps mate scores relative to the node), it
// plays only legal moves through a game, its tree differs from the classic one, and the
// classic search is unchanged after the strong one ran in the same pool.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "search/bench.h"
#include "search/search.h"
#include "search/threads.h"
#include "search_internals.h"

using namespace quandrel;

namespace {

SearchOutcome searchDepth(ThreadPool& pool, const Position& pos, int depth) {
  SearchHost host;
  SearchLimits limits;
  limits.depth = depth;
  limits.start = host.nowMs();
  limits.soft = limits.hard = INT64_MAX / 4;
  limits.readsInput = false;
  return pool.think(pos, limits, host);
}

struct MateCase {
  const char* fen;
  int plies;         // the mate's distance in plies
  const char* best;  // the only mating first move, or nullptr when there are several
};

const MateCase kMates[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, "a1a8"},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1, "h5f7"},
    {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 3, nullptr},
    {"7r/8/8/8/8/2k5/8/K7 b - - 0 1", 3, nullptr},
};

// The mate scores' bookkeeping, on the hand-made evaluation: the network, trained on few
// bare-king endings, lets the pruning pass over the shortest mate of a rook against the king
// at this depth (it finds a longer one).
TEST(StrongSearch, FindsShortMatesAtTheirDistance) {
  ThreadPool pool;
  pool.setSearchMode(SearchMode::Strong);
  pool.setNetwork(nullptr);
  for (const MateCase& c : kMates) {
    SCOPED_TRACE(c.fen);
    Position pos;
    ASSERT_TRUE(setBoardFromFen(pos, c.fen));
    pool.clearMemory();
    SearchOutcome r = searchDepth(pool, pos, 6);
    EXPECT_EQ(r.score, kMate - c.plies);
    if (c.best) {
      char text[8];
      moveText(r.best, text);
      EXPECT_STREQ(text, c.best);
    }
  }
}

// A longer mate goes through many table entries stored at one ply and read at another: the
// score found is a mate, and never one shorter than the shortest there is (mate in 7 here,
// 13 plies: 1 Qf5 and the line the search finds with the strong evaluation, which Debian's
// Stockfish confirms with `go mate 7`; none shorter). The hand-made evaluation drives the
// bare king to the edge within depth 14; the network, trained on few such endings, takes 17.
TEST(StrongSearch, LongerMateIsNeverShorterThanPossible) {
  ThreadPool pool;
  pool.setSearchMode(SearchMode::Strong);
  pool.setNetwork(nullptr);
  Position pos;
  ASSERT_TRUE(setBoardFromFen(pos, "8/8/8/8/3k4/8/8/KQ6 w - - 0 1"));
  SearchOutcome r = searchDepth(pool, pos, 16);
  EXPECT_GE(r.score, kMate - kMaxPly);
  EXPECT_LE(r.score, kMate - 13);
}

// A game against itself from the start: every move the strong search chooses is legal.
TEST(StrongSearch, PlaysLegalMovesThroughAGame) {
  ThreadPool pool;
  pool.setSearchMode(SearchMode::Strong);
  Position pos;
  ASSERT_TRUE(setBoardFromFen(pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  MoveList list;
  for (int ply = 0; ply < 60; ply++) {
    int side = pos.sideToMove;
    pos.generateMoves(pos.checkersOf(side), side, list);
    if (list.size == 0) break;
    SearchOutcome r = searchDepth(pool, pos, 5);
    ASSERT_TRUE(list.contains(r.best)) << "ply " << ply;
    pos.makeMove(r.best, side);
    pos.sideToMove = side ^ 1;
  }
}

// A helper thread calls the root search itself, with no iteration around it, and its position
// changes from search to search: each root search must judge its root by that root's hidden
// values, not by those of the position searched before (a pool that has searched another
// position scores the root like a fresh one).
TEST(StrongSearch, EachRootSearchEvaluatesItsOwnRoot) {
  Position before, root;
  ASSERT_TRUE(setBoardFromFen(before, "8/8/8/8/3k4/8/8/KQ6 w - - 0 1"));
  ASSERT_TRUE(setBoardFromFen(root, "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8"));
  ThreadPool used, fresh;
  used.setSearchMode(SearchMode::Strong);
  fresh.setSearchMode(SearchMode::Strong);
  searchDepth(used, before, 4);
  for (int depth = 1; depth <= 3; depth++) {
    SCOPED_TRACE(depth);
    EXPECT_EQ(SearchInternals::strongRootSearch(used, root, depth),
              SearchInternals::strongRootSearch(fresh, root, depth));
  }
}

// The two modes search different trees, and switching back gives the classic count exactly.
TEST(StrongSearch, ModesSwitchAtTheNextSearch) {
  ThreadPool pool;
  BenchResult classic = runBench(pool, 4, nullptr);
  pool.setSearchMode(SearchMode::Strong);
  BenchResult strong = runBench(pool, 4, nullptr);
  BenchResult strongAgain = runBench(pool, 4, nullptr);
  pool.setSearchMode(SearchMode::Classic);
  BenchResult classicAgain = runBench(pool, 4, nullptr);
  EXPECT_EQ(classic.nodes, 287380u);
  EXPECT_NE(strong.nodes, classic.nodes);
  EXPECT_EQ(strongAgain.nodes, strong.nodes);
  EXPECT_EQ(classicAgain.nodes, classic.nodes);
}

}  // namespace
