// The search signature: the node count of the fixed benchmark at a small depth.
//
// Any change to move generation, ordering, pruning, extensions, the hash tables or the
// evaluation changes this count, so a change in search behaviour cannot go unnoticed. The
// count is the same in the x86-64, i386 and Windows programs (the i386 node counters are 32
// bits wide, but one position's count stays far below 2^32 at this depth).
//
// Updating it: a change that is meant to alter the search updates tests/common/bench_signature.txt
// (which CMake hands to this test) in the same commit and says in the commit message why the
// search behaves differently. The new values are the "Nodes searched" lines of
// `quandrel-tools bench 4` and `quandrel-tools bench`.
#include "search/bench.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "board/position.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search_internals.h"
#include "shared_game.h"

using namespace quandrel;

namespace {

constexpr std::uint64_t kBenchSignatureDepth4 = QUANDREL_BENCH_NODES_DEPTH4;

TEST(Bench, SignatureAtDepth4) {
  BenchResult r = runBench(game.threads, 4, nullptr);
  EXPECT_EQ(r.nodes, kBenchSignatureDepth4);
  game.threads.table().clear();
  for (Move& k : mainWorker().killer) k = kNoMove;
  std::memset(mainWorker().history, 0, sizeof mainWorker().history);
  ASSERT_TRUE(game.setUp(sfen));
}

// The benchmark starts from cleared tables, so running it twice gives the same count, and it
// searches positions of its own: the game's position stays as it was.
TEST(Bench, RepeatableAndLeavesTheGameAlone) {
  ASSERT_TRUE(game.setUp("4k3/8/8/8/8/8/8/4K2R w K - 3 20"));
  const HashKey key = game.position.keyFor(game.position.sideToMove);
  const int ply = game.position.gamePly;
  std::uint64_t first = runBench(game.threads, 2, nullptr).nodes;
  EXPECT_EQ(runBench(game.threads, 2, nullptr).nodes, first);
  EXPECT_GT(first, static_cast<std::uint64_t>(benchPositionCount));
  EXPECT_EQ(game.position.keyFor(game.position.sideToMove), key);
  EXPECT_EQ(game.position.gamePly, ply);
  game.threads.table().clear();
  ASSERT_TRUE(game.setUp(sfen));
}

// Nor does it depend on what an earlier search left behind: the root of the first position
// would otherwise try the previous search's best move first.
TEST(Bench, IndependentOfEarlierSearches) {
  for (auto& row : mainWorker().pvTable)
    for (Move& m : row) m = kNoMove;
  std::uint64_t clean = runBench(game.threads, 2, nullptr).nodes;
  mainWorker().pvTable[0][0] = Move(12, 28, PAWN, WHITE);  // e2e4, legal in the first position
  mainWorker().pvLength[0] = 1;
  mainWorker().killer[3] = Move(6, 21, KNIGHT, WHITE);
  mainWorker().history[11 | (27 << 6)] = 40;
  EXPECT_EQ(runBench(game.threads, 2, nullptr).nodes, clean);
  game.threads.table().clear();
  ASSERT_TRUE(game.setUp(sfen));
}

// Every benchmark position is a usable one.
TEST(Bench, PositionsParse) {
  EXPECT_GE(benchPositionCount, 30);
  for (int p = 0; p < benchPositionCount; p++) EXPECT_TRUE(game.setUp(benchPositions[p])) << benchPositions[p];
  ASSERT_TRUE(game.setUp(sfen));
}

}  // namespace
