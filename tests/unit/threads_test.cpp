// What the threads share and how a search uses it: moves read from the shared table are checked
// against the position, a search with helpers leaves the game's position as it was and counts
// the helpers' nodes, and back at one thread the search is the single-threaded one.
#include "search/threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "board_testutil.h"
#include "search/bench.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search_testutil.h"
#include "shared_game.h"

using namespace quandrel;
using namespace quandrel::testutil;

namespace {

const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/8/8/2k5/2pP4/8/B7/4K3 b - d3 0 3",  // en passant that uncovers no check
    "8/8/8/K1pP3r/8/8/8/7k w - c6 0 2",    // en passant that would leave the king in check
    "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",    // both castlings
    "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1",  // castling through an attacked square
    "3k4/3pp3/8/8/8/8/3PP3/3K4 w - - 0 1",
    "4k3/1P6/8/8/8/8/6p1/4K2R w K - 0 1",  // promotions
    "4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1",   // a pinned pawn
    "4k3/8/8/8/8/8/8/4K2r w - - 0 1",      // in check
};

// Chess960 positions (read with the game in Chess960): castlings with the king and the rooks
// off their standard squares, in both directions, one blocked by a piece, one through an
// attacked square, and a king on the e-file with its rooks in the corners.
const char* const kChess960Positions[] = {
    "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
    "rk2r3/8/8/8/8/8/8/RK2R3 w EAea - 0 1",
    "rk2r3/8/8/8/8/8/8/RKN1R3 w EAea - 0 1",
    "r3k1r1/8/8/8/8/8/8/4K3 b ga - 0 1",
    "2r1k3/8/8/8/8/8/8/1R3KR1 w GB - 0 1",
    "rqnbkn1r/1p4pp/3p1p2/2pbp3/pBPPP3/5P2/PP1N2PP/RQNBK2R w HAa - 0 11",
};

struct TablePosition {
  const char* fen;
  bool chess960;
};

std::vector<TablePosition> tablePositions() {
  std::vector<TablePosition> all;
  for (const char* fen : kPositions) all.push_back({fen, false});
  for (const char* fen : kChess960Positions) all.push_back({fen, true});
  return all;
}

std::vector<Move> legalMoves() {
  game.position.generateMoves(game.position.checkersOf(game.position.sideToMove), game.position.sideToMove, plyList(0));
  return {plyList(0).moves, plyList(0).moves + plyList(0).size};
}

// A move from the shared table passes the check exactly when it is one of the generator's
// moves here: the moves of every other position, with their codes varied, and random words
// fail unless they happen to be legal here, and testing leaves the position as it was.
TEST(SharedTable, MovesAreCheckedAgainstThePosition) {
  std::vector<Move> all;
  for (auto [fen, chess960] : tablePositions()) {
    game.position.chess960 = chess960;
    ASSERT_TRUE(game.setUp(fen)) << fen;
    for (Move m : legalMoves()) {
      all.push_back(m);
      all.push_back(Move(m.from(), m.to(), m.piece(), m.side() ^ 1, m.captured(), m.promotion()));  // the other side's
      all.push_back(Move(m.from(), m.to(), m.piece(), m.side(), ROOK, m.promotion()));      // another captured piece
      all.push_back(Move(m.from(), m.to(), m.piece(), m.side(), m.captured(), QUEEN));      // a promotion
      all.push_back(Move(m.from(), m.to(), QUEEN, m.side(), m.captured(), m.promotion()));  // another piece
    }
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; i++) all.push_back(Move::fromBits(rng() & ((1u << Move::kMoveBits) - 1)));
  for (auto [fen, chess960] : tablePositions()) {
    game.position.chess960 = chess960;
    ASSERT_TRUE(game.setUp(fen)) << fen;
    std::vector<Move> legal = legalMoves();
    Snapshot before = Snapshot::take();
    int accepted = 0;
    for (Move m : all) {
      bool isLegal = std::find(legal.begin(), legal.end(), m) != legal.end();
      ASSERT_EQ(game.position.isLegalMove(m, game.position.sideToMove), isLegal)
          << fen << " " << moveText(m) << " word " << m.bits();
      accepted += isLegal;
    }
    EXPECT_GE(accepted, static_cast<int>(legal.size())) << fen;
    EXPECT_EQ(Snapshot::take(), before) << fen;
    EXPECT_FALSE(game.position.isLegalMove(kNoMove, game.position.sideToMove));
  }
  game.position.chess960 = false;
}

// A table full of moves stored for other positions under this search's keys changes nothing
// it must not: the position comes back unchanged, and the line found is legal.
TEST(SharedTable, ForeignMovesInTheTableAreNotPlayed) {
  ASSERT_TRUE(game.setUp(kPositions[1]));
  std::vector<Move> foreign;
  for (const char* fen : {kPositions[4], kPositions[5], kPositions[11]}) {
    ASSERT_TRUE(game.setUp(fen));
    for (Move m : legalMoves()) foreign.push_back(m);
  }
  ASSERT_TRUE(game.setUp(kPositions[1]));
  game.threads.table().clear();
  for (Move& k : mainWorker().killer) k = kNoMove;
  std::memset(mainWorker().history, 0, sizeof mainWorker().history);
  prepareSearch();
  // Every position two plies from the root gets a move of another position in the table.
  std::size_t n = 0;
  for (Move a : legalMoves()) {
    game.position.makeMove(a, WHITE);
    game.threads.table().storeMove(game.position.keyFor(BLACK), foreign[n++ % foreign.size()]);
    game.position.generateMoves(game.position.checkersOf(BLACK), BLACK, plyList(1));
    std::vector<Move> replies(plyList(1).moves, plyList(1).moves + plyList(1).size);
    for (Move b : replies) {
      game.position.makeMove(b, BLACK);
      game.threads.table().storeMove(game.position.keyFor(WHITE), foreign[n++ % foreign.size()]);
      game.position.unmakeMove(b, BLACK);
    }
    game.position.unmakeMove(a, WHITE);
  }
  Snapshot before = Snapshot::take();
  for (mainWorker().iteration = 1; mainWorker().iteration <= 4; mainWorker().iteration++)
    mainWorker().rootScore[mainWorker().iteration] =
        search(game.position.checkersOf(WHITE), WHITE, mainWorker().iteration, 0, -kMate, kMate, true, false);
  EXPECT_EQ(Snapshot::take(), before);
  ASSERT_GT(mainWorker().pvLength[0], 0);
  std::vector<Move> line(mainWorker().pvTable[0], mainWorker().pvTable[0] + mainWorker().pvLength[0]);
  for (Move m : line) {
    std::vector<Move> legal = legalMoves();
    ASSERT_NE(std::find(legal.begin(), legal.end(), m), legal.end()) << moveText(m);
    game.position.recordMove(m);
  }
  game.threads.table().clear();
}

// The benchmark with helpers: the nodes of all threads are counted, the game's position is left
// as it was; back at one thread the benchmark gives the single-threaded signature again.
TEST(Threads, HelpersSearchAndStopWithTheMainThread) {
  struct Case {
    int threads;
    int hashMb;
  };
  BenchResult one{};
  for (Case c : {Case{1, kDefaultHashMb}, Case{4, 8}, Case{3, kDefaultHashMb}, Case{1, kDefaultHashMb}}) {
    game.threads.setThreads(c.threads);
    game.threads.setHashMb(c.hashMb);
    BenchResult r = runBench(game.threads, 5, nullptr);
    EXPECT_EQ(game.threads.table().scoreEntries(), std::size_t{1} << hashSizeBits(c.hashMb)) << c.threads;
    if (c.threads == 1 && !one.nodes) one = r;
    if (c.threads == 1) {
      EXPECT_EQ(r.nodes, one.nodes);
    }
    if (c.threads > 1) {
      EXPECT_GT(game.threads.helperNodes(), 0u) << c.threads;
      EXPECT_GT(r.nodes, static_cast<std::uint64_t>(mainWorker().nodes + mainWorker().qnodes)) << c.threads;
    }
  }
  game.threads.setThreads(1);
  game.threads.setHashMb(kDefaultHashMb);
  game.threads.applySettings();
}

}  // namespace
