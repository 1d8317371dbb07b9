// The two hash tables: entry layout, keys with depth and side to move, fail-hard hits in the
// search, and entries surviving from one search to the next.
#include "search/hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "board/position.h"
#include "protocol/input.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search_testutil.h"
#include "shared_game.h"

using namespace quandrel;

namespace {

TEST(Hash, TableSizes) {
  game.threads.table().clear();
  EXPECT_EQ(game.threads.table().scoreEntries(), 1u << 21);
  EXPECT_EQ(game.threads.table().moveEntries(), 1u << 22);
  EXPECT_EQ(game.threads.table().scoreMask, (1u << 21) - 1);
  EXPECT_EQ(game.threads.table().moveMask, (1u << 22) - 1);
  // A size setting gives the largest tables of 24 bytes per score entry that fit; the default
  // (48 MB) the tables above, and the same tables up to the next power of two.
  struct Case {
    int mb;
    int bits;
  };
  for (Case c : {Case{48, 21}, Case{64, 21}, Case{95, 21}, Case{96, 22}, Case{1, 15}, Case{0, 15}, Case{-5, 15},
                 Case{24, 20}, Case{kMaxHashMb + 1, hashSizeBits(kMaxHashMb)}})
    EXPECT_EQ(hashSizeBits(c.mb), c.bits) << c.mb;
}

// Tables of another size keep the entries' data; below the default the key bits start above the
// data instead of above the index. Back at the default the entries are laid out as always.
TEST(Hash, ResizedTables) {
  const HashKey key = 0xfedcba9876543210ULL;
  const Move m = Move(12, 28, PAWN, WHITE);
  for (int mb : {1, 96, kDefaultHashMb}) {
    game.threads.table().resize(mb);
    game.threads.table().clear();
    EXPECT_EQ(game.threads.table().scoreEntries(), std::size_t{1} << hashSizeBits(mb)) << mb;
    EXPECT_EQ(game.threads.table().moveEntries(), 2 * game.threads.table().scoreEntries()) << mb;
    int v;
    bool u;
    EXPECT_FALSE(game.threads.table().probeScore(key, v, u)) << mb;
    game.threads.table().storeScore(key, -31990, true);
    game.threads.table().storeMove(key, m);
    ASSERT_TRUE(game.threads.table().probeScore(key, v, u)) << mb;
    EXPECT_EQ(v, -31990);
    EXPECT_TRUE(u);
    EXPECT_EQ(game.threads.table().probeMove(key), m) << mb;
    EXPECT_FALSE(game.threads.table().probeScore(key ^ (1ULL << 40), v, u)) << mb;
    EXPECT_EQ(game.threads.table().probeMove(key ^ (1ULL << 23)), kNoMove) << mb;
  }
  EXPECT_EQ(game.threads.table().scoreEntries(), 1u << 21);
  game.threads.table().clear();
}

TEST(Hash, ScoreEntryLayout) {
  game.threads.table().clear();
  const HashKey key = 0xfedcba9876543210ULL;
  for (int score : {-32000, -31990, -1, 0, 1, 250, 31999, 32000}) {
    for (bool upper : {false, true}) {
      game.threads.table().storeScore(key, score, upper);
      std::uint64_t e = game.threads.table().scores[key & game.threads.table().scoreMask];
      EXPECT_EQ(e & 65535, static_cast<std::uint64_t>(score + 32768));
      EXPECT_EQ((e >> 16) & 1, upper ? 1u : 0u);
      EXPECT_EQ((e >> 17) & 15, 0u);
      EXPECT_EQ(e >> 21, key >> 21);
      int v = 12345;
      bool u = !upper;
      ASSERT_TRUE(game.threads.table().probeScore(key, v, u));
      EXPECT_EQ(v, score);  // mate scores come back unchanged
      EXPECT_EQ(u, upper);
    }
  }
  // Same slot, other upper bits: no match. The newer entry always replaces the older one.
  int v;
  bool u;
  EXPECT_FALSE(game.threads.table().probeScore(key ^ (1ULL << 40), v, u));
  game.threads.table().storeScore(key ^ (1ULL << 40), 7, false);
  EXPECT_FALSE(game.threads.table().probeScore(key, v, u));
  ASSERT_TRUE(game.threads.table().probeScore(key ^ (1ULL << 40), v, u));
  EXPECT_EQ(v, 7);
  game.threads.table().clear();
  EXPECT_FALSE(game.threads.table().probeScore(key ^ (1ULL << 40), v, u));
}

TEST(Hash, MoveEntryLayout) {
  game.threads.table().clear();
  const HashKey key = 0x0f1e2d3c4b5a6978ULL;
  const Move m = Move(54, 63, PAWN, WHITE, ROOK, KNIGHT);  // g7xh8=N
  EXPECT_EQ(game.threads.table().probeMove(key), kNoMove);
  game.threads.table().storeMove(key, m);
  EXPECT_EQ(game.threads.table().moves[key & game.threads.table().moveMask],
            (key & ~game.threads.table().moveMask) | std::uint64_t{m.bits()});
  EXPECT_EQ(game.threads.table().probeMove(key), m);
  EXPECT_EQ(game.threads.table().probeMove(key ^ (1ULL << 22)), kNoMove);  // any upper key bit differs: no match
  EXPECT_EQ(game.threads.table().probeMove(key ^ (1ULL << 63)), kNoMove);
  game.threads.table().storeMove(key, Move(60, 58, KING, BLACK));  // replaced unconditionally
  EXPECT_EQ(game.threads.table().probeMove(key), Move(60, 58, KING, BLACK));
  game.threads.table().clear();
}

// Tables of another size: the largest pair (the move table twice the score table) that fits
// in the MiB asked for, sizes out of range taken to the nearest end, and the default size on
// the static tables again. Entries go in and come out in every size, a clear empties them.
TEST(Hash, ResizedTablesHoldEntries) {
  struct Case {
    int mib;
    std::uint64_t moveSlots;
  };
  const Case cases[] = {{1, 1u << 16}, {2, 1u << 17},    {47, 1u << 21},   {49, 1u << 22}, {96, 1u << 23},
                        {0, 1u << 16}, {1024, 1u << 26}, {5000, 1u << 26}, {48, 1u << 22}};
  const HashKey keys[] = {0x0123456789abcdefULL, 0xfedcba9876543210ULL, 0x1234567800000000ULL};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mib);
    game.threads.table().resize(c.mib);
    EXPECT_EQ(game.threads.table().moveEntries(), c.moveSlots);
    EXPECT_EQ(game.threads.table().scoreEntries(), c.moveSlots / 2);
    EXPECT_LE((c.moveSlots + c.moveSlots / 2) * 8, static_cast<std::uint64_t>(c.mib < 1 ? 1 : c.mib) << 20);
    for (HashKey key : keys) {
      int v;
      bool u;
      EXPECT_FALSE(game.threads.table().probeScore(key, v, u));
      EXPECT_EQ(game.threads.table().probeMove(key), kNoMove);
      game.threads.table().storeScore(key, -123, true);
      game.threads.table().storeMove(key, Move(12, 28, PAWN, WHITE));
      ASSERT_TRUE(game.threads.table().probeScore(key, v, u));
      EXPECT_EQ(v, -123);
      EXPECT_TRUE(u);
      EXPECT_EQ(game.threads.table().probeMove(key), Move(12, 28, PAWN, WHITE));
    }
    EXPECT_EQ(game.threads.table().fullPermille(), 1);  // the third key's slot 0 among the first thousand
    game.threads.table().clear();
    for (HashKey key : keys) EXPECT_EQ(game.threads.table().probeMove(key), kNoMove);
    EXPECT_EQ(game.threads.table().fullPermille(), 0);
  }
}

// A score entry answers only for the same position, side to move, rights and remaining depth.
TEST(Hash, ScoreKeysHoldDepthAndSide) {
  ASSERT_TRUE(game.setUp("r3k2r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/R3K2R w KQkq - 0 1"));
  game.threads.table().clear();
  game.threads.table().storeScore(game.position.depthKeyFor(WHITE, 4), 77, false);
  int v;
  bool u;
  ASSERT_TRUE(game.threads.table().probeScore(game.position.depthKeyFor(WHITE, 4), v, u));
  for (int d : {3, 5, 1, 8})
    EXPECT_FALSE(game.threads.table().probeScore(game.position.depthKeyFor(WHITE, d), v, u)) << d;
  EXPECT_FALSE(game.threads.table().probeScore(game.position.depthKeyFor(BLACK, 4), v, u));
  int saved = game.position.castling;
  game.position.castling &= ~kWhiteKingside;  // without white's king-side right
  EXPECT_FALSE(game.threads.table().probeScore(game.position.depthKeyFor(WHITE, 4), v, u));
  game.position.castling = saved;
  // The best-move key has no depth but the side to move and the castling and en-passant state.
  EXPECT_NE(game.position.keyFor(WHITE), game.position.keyFor(BLACK));
  game.threads.table().storeMove(game.position.keyFor(WHITE), Move(4, 6, KING, WHITE));
  EXPECT_EQ(game.threads.table().probeMove(game.position.keyFor(BLACK)), kNoMove);
  game.position.castling &= ~kWhiteKingside;
  EXPECT_EQ(game.threads.table().probeMove(game.position.keyFor(WHITE)), kNoMove);
  game.position.castling = saved;
  EXPECT_NE(game.threads.table().probeMove(game.position.keyFor(WHITE)), kNoMove);
  game.threads.table().clear();
}

struct HitCase {
  const char* name;
  bool upper;
  int stored;
  int alpha, beta;
  bool pvNode;
  int expected;  // fail-hard: alpha or beta, never the stored score
};

const HitCase kHitCases[] = {
    {"upper bound at or below alpha returns alpha", true, 50, 60, 61, false, 60},
    {"upper bound equal to alpha returns alpha", true, 60, 60, 61, false, 60},
    {"upper bound at a PV node", true, -200, -150, 300, true, -150},
    {"lower bound at or above beta returns beta", false, 500, 99, 100, false, 100},
    {"lower bound equal to beta", false, 100, 99, 100, false, 100},
    {"lower bound at a PV node", false, 31990, -300, 400, true, 400},
};

TEST(Hash, HitsInTheSearchAreFailHard) {
  ASSERT_TRUE(game.setUp("r3k2r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/R3K2R w KQkq - 0 1"));
  for (const HitCase& c : kHitCases) {
    for (int depth : {1, 3, 6}) {
      game.threads.table().clear();
      prepareSearch();
      game.threads.table().storeScore(game.position.depthKeyFor(WHITE, depth), c.stored, c.upper);
      EXPECT_EQ(search(0, WHITE, depth, 2, c.alpha, c.beta, c.pvNode, true), c.expected) << c.name;
      EXPECT_EQ(mainWorker().nodes, 1u) << c.name;  // nothing searched below the hit
      EXPECT_EQ(mainWorker().qnodes, 0u) << c.name;
    }
  }
  game.threads.table().clear();
}

// All moves searched at a node outside the principal variation without a cutoff: an upper
// bound of the highest score any move returned, which can lie below alpha. Here every move
// repeats a position of the game record, so each scores 0 against an alpha of 100.
TEST(Hash, NonPvNodeStoresTheHighestScore) {
  ASSERT_TRUE(game.setUp("7k/7p/8/8/8/8/8/4K1N1 w - - 40 30"));
  game.threads.table().clear();
  const int index = game.position.gamePly & kRingMask;
  for (HashKey& h : game.position.keyHistory) h = 0;
  game.position.generateMoves(0, WHITE, plyList(0));
  ASSERT_LE(plyList(0).size, 20);
  for (int i = 0; i < plyList(0).size; i++) {
    game.position.makeMove(plyList(0).moves[i], WHITE);
    game.position.keyHistory[index - 1 - 2 * i] = game.position.keyFor(BLACK);
    game.position.unmakeMove(plyList(0).moves[i], WHITE);
  }
  prepareSearch();
  EXPECT_EQ(search(0, WHITE, 2, 1, 100, 101, false, false), 100);
  int v;
  bool u;
  ASSERT_TRUE(game.threads.table().probeScore(game.position.depthKeyFor(WHITE, 2), v, u));
  EXPECT_TRUE(u);
  EXPECT_EQ(v, 0);
  // The same at a PV node stores alpha.
  game.threads.table().clear();
  prepareSearch();
  EXPECT_EQ(search(0, WHITE, 2, 1, 100, 300, true, false), 100);
  ASSERT_TRUE(game.threads.table().probeScore(game.position.depthKeyFor(WHITE, 2), v, u));
  EXPECT_TRUE(u);
  EXPECT_EQ(v, 100);
  game.threads.table().clear();
  for (HashKey& h : game.position.keyHistory) h = 0;
}

// A bound that does not cut leaves the node to be searched.
TEST(Hash, BoundsThatDoNotCut) {
  ASSERT_TRUE(game.setUp("r3k2r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/R3K2R w KQkq - 0 1"));
  game.threads.table().clear();
  prepareSearch();
  game.threads.table().storeScore(game.position.depthKeyFor(WHITE, 2), 50, true);
  search(0, WHITE, 2, 2, 40, 41, false, true);
  EXPECT_GT(mainWorker().nodes, 1u);
  game.threads.table().clear();
  prepareSearch();
  game.threads.table().storeScore(game.position.depthKeyFor(WHITE, 2), 30, false);
  search(0, WHITE, 2, 2, 40, 41, false, true);
  EXPECT_GT(mainWorker().nodes, 1u);
  game.threads.table().clear();
}

int iterate(int depth) {
  prepareSearch();
  int side = game.position.sideToMove, score = 0;
  Bitboard checkers = game.position.checkersOf(side);
  for (mainWorker().iteration = 1; mainWorker().iteration <= depth; mainWorker().iteration++) {
    mainWorker().rootScoreFell = 0;
    score = mainWorker().rootScore[mainWorker().iteration] =
        search(checkers, side, mainWorker().iteration, 0, -32000, 32000, true, false);
  }
  return score;
}

// After a search, the opponent's move and a new search, the entries of the first search are
// still found: nothing clears the tables between moves.
TEST(Hash, EntriesSurviveTheNextMove) {
  ASSERT_TRUE(game.setUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"));
  game.threads.table().clear();
  iterate(4);
  const HashKey rootKey = game.position.keyFor(WHITE);
  const Move rootBest = mainWorker().pvTable[0][0];
  ASSERT_NE(rootBest, kNoMove);
  EXPECT_EQ(game.threads.table().probeMove(rootKey), rootBest);
  // The score entries the last iteration left for the positions after the root moves.
  struct Entry {
    HashKey key;
    int score;
    bool upper;
  };
  std::vector<Entry> entries;
  game.position.generateMoves(game.position.checkersOf(WHITE), WHITE, plyList(0));
  std::vector<Move> rootMoves(plyList(0).moves, plyList(0).moves + plyList(0).size);
  for (Move m : rootMoves) {
    game.position.makeMove(m, WHITE);
    Entry e{game.position.depthKeyFor(BLACK, 3), 0, false};
    if (game.threads.table().probeScore(e.key, e.score, e.upper)) entries.push_back(e);
    game.position.unmakeMove(m, WHITE);
  }
  ASSERT_GE(entries.size(), 10u);

  game.doMove(rootBest);
  game.doMove(findMove("g8f6"));
  iterate(3);
  EXPECT_EQ(game.threads.table().probeMove(rootKey), rootBest);
  for (const Entry& e : entries) {
    int v;
    bool u;
    ASSERT_TRUE(game.threads.table().probeScore(e.key, v, u));
    EXPECT_EQ(v, e.score);
    EXPECT_EQ(u, e.upper);
  }
  game.threads.table().clear();
  for (Move& k : mainWorker().killer) k = kNoMove;
}

}  // namespace
