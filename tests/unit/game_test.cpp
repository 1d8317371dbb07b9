// Games are objects of their own: two of them, each with its own pool of search threads and its
// own table, think at the same time in one process and each finds what it finds alone.

#include "engine/game.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace quandrel;

namespace {

struct Thought {
  Move move;
  int depth, score;
  NodeCount nodes;
  bool operator==(const Thought&) const = default;
};

Thought think(Game& g, int depth) {
  SearchHost host;  // the wall clock, no input, no output
  MoveDecision d = g.decideMove(depth, kUnlimitedTime, 0, host);
  return {d.move, d.depth, d.score, g.threads.nodesSearched()};
}

TEST(Games, TwoThinkAtOnceAsEachDoesAlone) {
  const char* fens[2] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                         "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"};
  constexpr int kDepth = 6;
  std::unique_ptr<Game> games[2] = {std::make_unique<Game>(), std::make_unique<Game>()};
  Thought alone[2], together[2];
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(games[i]->setUp(fens[i]));
    games[i]->threads.clearMemory();
    alone[i] = think(*games[i], kDepth);
    games[i]->threads.clearMemory();
  }
  std::thread other([&] { together[1] = think(*games[1], kDepth); });
  together[0] = think(*games[0], kDepth);
  other.join();
  for (int i = 0; i < 2; i++) {
    EXPECT_TRUE(alone[i].move) << fens[i];
    EXPECT_EQ(alone[i].depth, kDepth) << fens[i];
    EXPECT_EQ(together[i], alone[i]) << fens[i];
  }
  EXPECT_NE(alone[0].nodes, alone[1].nodes);  // two different searches
}

}  // namespace
