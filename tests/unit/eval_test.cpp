// Static evaluation: hand-computed scores of small positions, the board left untouched,
// and colour symmetry over many positions from random games.
#include "eval/eval.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "board/random.h"
#include "board_testutil.h"
#include "search/search.h"
#include "search_testutil.h"
#include "shared_game.h"

using namespace quandrel;
using quandrel::testutil::plyList;
using quandrel::testutil::Snapshot;

namespace {

// FENs of every position of a number of random legal games from the start position.
std::vector<std::string> randomGamePositions(int games, int maxPlies, std::uint64_t seed) {
  std::vector<std::string> out;
  RandomGenerator rng{seed};
  for (int g = 0; g < games; g++) {
    EXPECT_TRUE(game.setUp(sfen));
    int side = game.position.sideToMove;
    for (int ply = 0; ply < maxPlies; ply++) {
      out.push_back(fenOf(game.position));
      game.position.generateMoves(game.position.checkersOf(side), side, plyList(0));
      if (plyList(0).size == 0) break;
      Move m = plyList(0).moves[rng.next() % plyList(0).size];
      game.position.makeMove(m, side);
      side ^= 1;
      game.position.sideToMove = side;
    }
  }
  return out;
}

struct EvalCase {
  const char* name;
  const char* fen;
  int white;        // evalc(game, white)
  int black;        // evalc(game, black)
  int whiteWeight;  // piece weights after the floor
  int blackWeight;
  int eval;  // eval(game, white); eval(game, black) is its negation
};

// Worked by hand from the terms: pawn rank values and the free/blocked, passed and unsupported
// rules; knight centrality; one point per queen square, eight per bishop square, four per rook
// square; 16 per attacked square next to the enemy king, scaled by the piece weight; the lone
// minor piece rule; and (6 - enemy weight) times the king's centrality for weights up to 5.
const EvalCase kEvalCases[] = {
    // Pawns 8 x 8, knights 2 x 12, queen 5, bishops 2 x 2 x 8, rooks 2 x 2 x 4.
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 141, 141, 12, 12, 0},
    // One minor piece and no pawns scores -200; both kings earn 4 x 4.
    {"lone knight", "4k3/8/8/8/3N4/8/8/4K3 w - - 0 1", -200, 0, 2, 2, -200},
    // Free (0 + 8), passed (x 2), unsupported (-33); the king terms cancel.
    {"lone pawn a2", "6k1/8/8/8/8/8/P7/6K1 w - - 0 1", -17, 0, 2, 2, -17},
    {"passed pawn a7, a8 empty", "7k/P7/8/8/8/8/8/K7 w - - 0 1", 111, 0, 2, 2, 111},
    {"passed pawn a7, a8 occupied", "k7/P7/8/8/8/8/8/7K w - - 0 1", 79, 0, 2, 2, 79},
    // An enemy pawn ahead on the file: neither doubling nor -33 (a2: 8; black a5 defending b4: 20, b4: 24).
    {"opposed pawns", "4k3/8/8/p7/1p6/8/P7/4K3 w - - 0 1", 8, 44, 2, 2, -36},
    // e2 pinned along the file by Re8: no defence bonus for f3, still free to advance.
    {"pawn pinned on a file", "k3r3/8/8/8/8/5P2/4P3/4K3 w - - 0 1", 1, 56, 2, 2, -47},
    {"same pawns not pinned", "k2r4/8/8/8/8/5P2/4P3/4K3 w - - 0 1", 9, 65, 2, 2, -48},
    // e2 pinned along the rank by Rh2: counted as blocked.
    {"pawn pinned on a rank", "k7/8/8/8/8/5P2/K3P2r/8 w - - 0 1", -31, 40, 2, 2, -71},
    // e2 pinned along a diagonal by Bh5: counted as blocked although e3 is empty.
    {"pawn pinned on a diagonal", "k7/8/8/7b/8/8/4P3/3K4 w - - 0 1", -49, -198, 2, 2, 157},
    {"same pawn not pinned", "k7/8/6b1/8/8/8/4P3/3K4 w - - 0 1", -17, -198, 2, 2, 189},
    // Knight c6 attacks d8 and e7 (32); with weight 3 only 32 x 3 / 7 = 13 of it is kept.
    {"weight 3 keeps 3/7 of the attack", "4k3/8/2N5/8/8/8/8/R6K w - - 0 1", 111, 0, 3, 2, 107},
    // Adding a queen (weight 7) keeps the attack whole.
    {"weight 7 keeps the attack", "4k3/8/2N5/8/8/8/7Q/R6K w - - 0 1", 151, 0, 7, 2, 159},
    // A rook pinned on a file counts only its file squares (7) and weighs 2.
    {"rook pinned on a file", "k3r3/8/8/8/4R3/8/8/4K3 w - - 0 1", 7, 44, 2, 2, -29},
    // A pinned knight weighs 1 but earns no centrality; with a pawn on the board the lone
    // minor piece rule keeps the score (the pawn's -17).
    {"knight pinned on a file", "k3r3/8/8/8/8/8/P3N3/4K3 w - - 0 1", -17, 56, 2, 2, -65},
    // A bishop pinned on a file has no move along the pin: no mobility, only its attack on b7.
    {"bishop pinned on a file", "k3r3/8/8/8/4B3/8/P7/4K3 b - - 0 1", -15, 44, 2, 2, -51},
    // The queen on a4 sees through the black king on d4 to h4: 21 squares, c4 and e4 attacked.
    {"queen sees through the enemy king", "8/8/8/8/Q2k4/8/8/4K3 b - - 0 1", 39, 0, 4, 2, 39},
    // The pawn on e5 attacks the occupied d6 next to the black king (16, kept whole at weight 7):
    // pawn -9, knight 6, queen 15, rook 40.
    {"pawn attack next to the king", "N7/4k3/3p4/4P3/8/8/8/Q3K2R w - - 0 1", 68, -24, 7, 2, 108},
};

class EvalCases : public ::testing::TestWithParam<EvalCase> {};

TEST_P(EvalCases, HandComputedScores) {
  const EvalCase& c = GetParam();
  ASSERT_TRUE(game.setUp(c.fen)) << c.fen;
  Snapshot before = Snapshot::take();
  int a = 0, b = 0;
  EXPECT_EQ(evalc(game.position, WHITE, a), c.white);
  EXPECT_EQ(evalc(game.position, BLACK, b), c.black);
  EXPECT_EQ(a, c.whiteWeight);
  EXPECT_EQ(b, c.blackWeight);
  EXPECT_EQ(eval(game.position, WHITE), c.eval);
  EXPECT_EQ(eval(game.position, BLACK), -c.eval);
  EXPECT_EQ(before, Snapshot::take()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Eval, EvalCases, ::testing::ValuesIn(kEvalCases),
                         [](const ::testing::TestParamInfo<EvalCase>& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; p++)
                             n += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           return n;
                         });

// Material is not part of the evaluation: with the knight's 290 the search sees +90 for the
// lone knight, as quiescence's stand-pat score.
TEST(Eval, MaterialIsAddedByTheSearch) {
  ASSERT_TRUE(game.setUp("4k3/8/8/8/3N4/8/8/4K3 w - - 0 1"));
  EXPECT_EQ(game.position.material, 290);
  EXPECT_EQ(eval(game.position, WHITE) + game.position.material, 90);
  EXPECT_EQ(quiesce(0, WHITE, 1, -32000, 32000), 90);
  EXPECT_EQ(quiesce(0, BLACK, 1, -32000, 32000), -90);
}

TEST(Eval, WeightIsAddedToTheCallersSum) {
  ASSERT_TRUE(game.setUp(sfen));
  int w = 5;
  evalc(game.position, WHITE, w);
  EXPECT_EQ(w, 17);
}

TEST(Eval, CountsCalls) {
  ASSERT_TRUE(game.setUp(sfen));
  int before = mainWorker().evalCount;
  mainWorker().eval(WHITE);  // the search counts its evaluations
  mainWorker().eval(BLACK);
  int a = 0;
  evalc(game.position, WHITE, a);  // evalc alone is not an evaluation call
  eval(game.position, WHITE);      // nor an evaluation outside the search
  EXPECT_EQ(mainWorker().evalCount - before, 2);
}

TEST(Eval, CentralityTables) {
  const int nmobilRank1[8] = {6, 12, 18, 18, 18, 18, 12, 6};
  const int nmobilRank2[8] = {12, 18, 30, 30, 30, 30, 18, 12};
  const int nmobilRank3[8] = {18, 30, 42, 42, 42, 42, 30, 18};
  const int kmobilRank1[8] = {2, 2, 4, 4, 4, 4, 2, 2};
  const int kmobilRank2[8] = {2, 4, 6, 6, 6, 6, 4, 2};
  const int kmobilRank3[8] = {4, 6, 8, 8, 8, 8, 6, 4};
  for (int s = 0; s < 64; s++) {
    int r = s >> 3, f = s & 7;
    int fromEdge = r < 4 ? r : 7 - r;
    const int* n = fromEdge == 0 ? nmobilRank1 : fromEdge == 1 ? nmobilRank2 : nmobilRank3;
    const int* k = fromEdge == 0 ? kmobilRank1 : fromEdge == 1 ? kmobilRank2 : kmobilRank3;
    EXPECT_EQ(nmobil[s], n[f]) << s;
    EXPECT_EQ(kmobil[s], k[f]) << s;
  }
}

TEST(Eval, PawnMasks) {
  // e4 (28) for white and for black.
  EXPECT_EQ(pawnprg[WHITE][28], 8);
  EXPECT_EQ(pawnprg[BLACK][28], 16);
  Bitboard fileE = 0x1010101010101010ULL, filesDEF = 0x3838383838383838ULL;
  Bitboard above4 = ~0ULL << 32, below4 = (1ULL << 24) - 1;
  EXPECT_EQ(pawnfile[WHITE][28], fileE & above4);
  EXPECT_EQ(pawnfile[BLACK][28], fileE & below4);
  EXPECT_EQ(pawnfree[WHITE][28], filesDEF & above4);
  EXPECT_EQ(pawnfree[BLACK][28], filesDEF & below4);
  // Neighbouring files, same rank or one behind: d3 f3 d4 f4 for white, d4 f4 d5 f5 for black.
  EXPECT_EQ(pawnhelp[WHITE][28], BIT[19] | BIT[21] | BIT[27] | BIT[29]);
  EXPECT_EQ(pawnhelp[BLACK][28], BIT[27] | BIT[29] | BIT[35] | BIT[37]);
  // The edge ranks have masks too: a1 for white looks ahead over files a and b.
  EXPECT_EQ(pawnfree[WHITE][0], 0x0303030303030300ULL);
  EXPECT_EQ(pawnhelp[WHITE][0], BIT[1]);
  EXPECT_EQ(pawnfile[BLACK][0], 0u);
}

// A position and its colour-mirrored twin evaluate the same for the side to move, and each
// colour's evalc equals the other colour's in the twin. The board is untouched by either.
TEST(Eval, MirrorSymmetryOverRandomGames) {
  std::vector<std::string> fens = randomGamePositions(40, 100, 20240611);
  ASSERT_GT(fens.size(), 1000u);
  int checked = 0;
  for (const std::string& fen : fens) {
    ASSERT_TRUE(game.setUp(fen.c_str())) << fen;
    std::string twin = mirroredFenOf(game.position);
    int side = game.position.sideToMove;
    int wa = 0, ba = 0;
    Snapshot before = Snapshot::take();
    int w = evalc(game.position, WHITE, wa), b = evalc(game.position, BLACK, ba);
    int e = eval(game.position, side);
    EXPECT_EQ(before, Snapshot::take()) << fen;
    ASSERT_TRUE(game.setUp(twin.c_str())) << twin;
    ASSERT_EQ(game.position.sideToMove, side ^ 1);
    int wb = 0, bb = 0;
    int w2 = evalc(game.position, WHITE, wb), b2 = evalc(game.position, BLACK, bb);
    EXPECT_EQ(w, b2) << fen << " / " << twin;
    EXPECT_EQ(b, w2) << fen << " / " << twin;
    EXPECT_EQ(wa, bb) << fen;
    EXPECT_EQ(ba, wb) << fen;
    EXPECT_EQ(eval(game.position, game.position.sideToMove), e) << fen << " / " << twin;
    if (::testing::Test::HasFailure()) break;
    checked++;
  }
  EXPECT_EQ(checked, static_cast<int>(fens.size()));
}

// Positions that are their own mirror image score 0 for both sides: white's pieces of the
// first four ranks of random-game positions, with black's the mirror of them.
TEST(Eval, SymmetricPositionsScoreZero) {
  std::vector<std::string> fens = randomGamePositions(20, 60, 7);
  int checked = 0;
  for (const std::string& fen : fens) {
    ASSERT_TRUE(game.setUp(fen.c_str()));
    if (game.position.kingSquare[WHITE] >= 32) continue;
    Bitboard low = game.position.colors[WHITE] & 0xFFFFFFFFULL;
    Bitboard pb[8], cb[2] = {0, 0};
    for (int t = 0; t < 8; t++) {
      Bitboard w = game.position.pieces[t] & low;
      pb[t] = w | __builtin_bswap64(w);
    }
    cb[WHITE] = low;
    cb[BLACK] = __builtin_bswap64(low);
    for (int t = 0; t < 8; t++) game.position.pieces[t] = pb[t];
    game.position.colors[WHITE] = cb[WHITE];
    game.position.colors[BLACK] = cb[BLACK];
    game.position.kingSquare[BLACK] = game.position.kingSquare[WHITE] ^ 56;
    std::string sym = fenOf(game.position);
    // The mirror image of a legal position can have both kings in check: none to score.
    if (!game.setUp(sym.c_str())) continue;
    EXPECT_EQ(eval(game.position, WHITE), 0) << sym;
    EXPECT_EQ(eval(game.position, BLACK), 0) << sym;
    int a = 0, b = 0;
    EXPECT_EQ(evalc(game.position, WHITE, a), evalc(game.position, BLACK, b)) << sym;
    checked++;
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
