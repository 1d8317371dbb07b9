// Quiescence search: the static exchange evaluation and the window rules.
#include <gtest/gtest.h>

#include "board/position.h"
#include "eval/eval.h"
#include "search/search.h"
#include "search_testutil.h"
#include "shared_game.h"

using namespace quandrel;

namespace {

int material(int side) { return side == WHITE ? game.position.material : -game.position.material; }

struct ExchangeCase {
  const char* name;
  const char* fen;
  const char* move;
  int expected;
};

const ExchangeCase kExchangeCases[] = {
    // Gain list 100, 400.
    {"rook takes pawn defended by a pawn", "4k3/8/4p3/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -400},
    {"bishop takes knight defended by a pawn", "4k3/8/2p5/3n4/8/8/6B1/4K3 w - - 0 1", "g2d5", -20},
    {"queen takes pawn defended only by the king", "6k1/5p2/8/8/8/5Q2/8/4K3 w - - 0 1", "f3f7", 100},
    {"black rook takes pawn defended only by the king", "4k3/8/8/8/8/8/3Pr3/3K4 b - - 0 1", "e2d2", 100},
    {"undefended knight", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", 290},
    {"pawn takes pawn defended by a pawn", "4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0},
    {"knight takes knight defended by a pawn", "4k3/8/2p5/3n4/8/4N3/8/4K3 w - - 0 1", "e3d5", 0},
    // The queen behind the rook joins once the rook has gone: 100, 400, 100.
    {"queen behind the capturing rook", "3r2k1/8/8/3p4/8/8/3R4/3QK3 w - - 0 1", "d2d5", 100},
    {"same without the queen", "3r2k1/8/8/3p4/8/8/3R4/4K3 w - - 0 1", "d2d5", -400},
    // The pawn takes first: 100, 400, -300, 800.
    {"least valuable defender first", "3qk3/8/4p3/3p4/8/8/6B1/3RK3 w - - 0 1", "d1d5", -400},
    // Pawn before knight: 500, -190, 290, -190 gives 190; the knight first would give 380.
    {"the pawn recaptures before the knight", "4k3/8/4pn2/3r4/2P5/5B2/8/4K3 w - - 0 1", "f3d5", 190},
    // The queen behind the rook is found when the rook leaves, not by the pawn's recapture.
    {"queen behind the rook, a pawn recaptures", "4k3/8/4p3/3p4/8/8/3R4/3QK3 w - - 0 1", "d2d5", -300},
    // The bishop behind the pawn is found when the pawn leaves; the knight uncovers nothing.
    {"bishop behind the pawn, a knight recaptures", "4k3/8/5n2/3p4/4P3/5B2/8/4K3 w - - 0 1", "e4d5", 100},
    // The pawn leaving e4 opens the diagonal of the bishop on f3.
    {"pawn uncovers a bishop", "4k3/8/2p5/3n4/4P3/5B2/8/4K3 w - - 0 1", "e4d5", 290},
    {"same without the bishop", "4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 190},
    // Rooks doubled on both sides of the file.
    {"doubled rooks against rook and pawn", "3r2k1/3r4/4p3/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", -400},
};

TEST(StaticExchange, Cases) {
  for (const ExchangeCase& c : kExchangeCases) {
    ASSERT_TRUE(game.setUp(c.fen)) << c.fen;
    Move m = findMove(c.move);
    Bitboard c0 = game.position.colors[0], c1 = game.position.colors[1];
    EXPECT_EQ(staticExchange(m), c.expected) << c.name;
    EXPECT_EQ(game.position.colors[0], c0) << c.name;
    EXPECT_EQ(game.position.colors[1], c1) << c.name;
  }
}

TEST(Quiesce, PlyLimitReturnsTheStaticScore) {
  const char* fens[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                        "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1",     // white in check
                        "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1"};  // black mated
  for (const char* fen : fens) {
    ASSERT_TRUE(game.setUp(fen));
    int side = game.position.sideToMove;
    int expected = eval(game.position, side) + material(side);
    EXPECT_EQ(quiesce(game.position.checkersOf(side), side, 63, -32000, 32000), expected) << fen;
  }
}

TEST(Quiesce, MatedInCheck) {
  ASSERT_TRUE(game.setUp("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1"));
  Bitboard checkers = game.position.checkersOf(BLACK);
  ASSERT_TRUE(checkers);
  for (int ply : {0, 1, 7, 62}) EXPECT_EQ(quiesce(checkers, BLACK, ply, -32000, 32000), ply - 32000) << ply;
}

TEST(Quiesce, StalemateIsNotRecognised) {
  ASSERT_TRUE(game.setUp("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"));
  game.position.generateMoves(0, BLACK, plyList(0));
  ASSERT_EQ(plyList(0).size, 0);
  int expected = eval(game.position, BLACK) + material(BLACK);
  ASSERT_NE(expected, 0);
  EXPECT_EQ(quiesce(0, BLACK, 2, -32000, 32000), expected);
}

struct WindowCase {
  const char* name;
  int alphaFromMaterial;  // alpha and beta relative to the material balance m
  int betaFromMaterial;
  int evals;         // evaluations made
  bool returnsBeta;  // else the static score eval + m
};

// White has a rook more and no capture: m = 500.
const WindowCase kWindowCases[] = {
    {"material far above beta", -1000, -200, 0, true},
    {"just not far enough above beta: stand pat cuts", -1000, -199, 1, true},
    {"material far below alpha: evaluated once, at the end", 200, 300, 1, false},
    {"just within reach of alpha: evaluated once, the score kept for the end", 199, 300, 1, false},
    {"stand pat within the window", -1000, 1000, 1, false},
};

TEST(Quiesce, WindowRules) {
  ASSERT_TRUE(game.setUp("4k3/8/8/8/8/8/8/R3K3 w - - 0 1"));
  const int m = material(WHITE);
  ASSERT_EQ(m, 500);
  const int stat = eval(game.position, WHITE) + m;
  ASSERT_LT(stat, m + 199);  // the evaluation alone does not reach alpha below
  ASSERT_GT(stat, m - 199);
  for (const WindowCase& c : kWindowCases) {
    int alpha = m + c.alphaFromMaterial, beta = m + c.betaFromMaterial;
    int before = mainWorker().evalCount;
    NodeCount q = mainWorker().qnodes;
    int r = quiesce(0, WHITE, 1, alpha, beta);
    EXPECT_EQ(mainWorker().evalCount - before, c.evals) << c.name;
    EXPECT_EQ(r, c.returnsBeta ? beta : stat) << c.name;
    EXPECT_EQ(mainWorker().qnodes, q) << c.name;
  }
  // A stand-pat score at beta returns beta exactly.
  EXPECT_EQ(quiesce(0, WHITE, 1, stat - 10, stat), stat);
  EXPECT_EQ(quiesce(0, WHITE, 1, stat - 10, stat - 1), stat - 1);
}

struct SkipCase {
  const char* name;
  const char* fen;
  bool searched;  // whether any move is made
};

const SkipCase kSkipCases[] = {
    {"a capture that loses by exchange is skipped", "4k3/8/4p3/3p4/8/8/8/3RK3 w - - 0 1", false},
    {"a capture of an equal piece is searched", "4k3/8/4p3/3r4/8/8/8/3RK3 w - - 0 1", true},
    {"a losing capture is searched in check", "4k3/8/5R2/8/8/4p3/5nPP/6NK w - - 0 1", true},
    {"a promotion onto a defended square is searched", "7r/1P6/8/4k3/8/8/8/K7 w - - 0 1", true},
    {"a winning capture by a more valuable piece is searched", "4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", true},
    {"the king is no defender in the exchange test", "6k1/5p2/8/8/8/5Q2/8/4K3 w - - 0 1", true},
};

TEST(Quiesce, ExchangeTestSkipsLosingCaptures) {
  for (const SkipCase& c : kSkipCases) {
    ASSERT_TRUE(game.setUp(c.fen)) << c.fen;
    int side = game.position.sideToMove;
    mainWorker().qnodes = 0;
    quiesce(game.position.checkersOf(side), side, 1, -32000, 32000);
    EXPECT_EQ(mainWorker().qnodes != 0, c.searched) << c.name;
  }
  // In the check position the only evasion is the rook capture, which loses 210 by exchange.
  ASSERT_TRUE(game.setUp("4k3/8/5R2/8/8/4p3/5nPP/6NK w - - 0 1"));
  game.position.generateMoves(game.position.checkersOf(WHITE), WHITE, plyList(0));
  ASSERT_EQ(plyList(0).size, 1);
  EXPECT_EQ(staticExchange(plyList(0).moves[0]), -210);
}

// The skipped capture leaves the static score; the queen that takes a pawn next to the king is
// taken back by the king, so the stand-pat score stands.
TEST(Quiesce, Results) {
  ASSERT_TRUE(game.setUp("4k3/8/4p3/3p4/8/8/8/3RK3 w - - 0 1"));
  EXPECT_EQ(quiesce(0, WHITE, 1, -32000, 32000), eval(game.position, WHITE) + material(WHITE));
  ASSERT_TRUE(game.setUp("6k1/5p2/8/8/8/5Q2/8/4K3 w - - 0 1"));
  EXPECT_EQ(quiesce(0, WHITE, 1, -32000, 32000), eval(game.position, WHITE) + material(WHITE));
}

}  // namespace
