// The strong evaluation: colour symmetry on chosen positions and on every position the FEN fuzz
// corpus sets up, the worker's pawn table against the evaluation without it, the counts the
// tuner reads against the evaluation itself, and the endgame knowledge.
#include "eval/strong_eval.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "engine/game.h"

using namespace quandrel;

namespace {

// The evaluation of pos for its side to move, from White's point of view.
int whiteScore(const Position& pos) {
  int s = strongEval(pos, pos.sideToMove);
  return pos.sideToMove == WHITE ? s : -s;
}

// Checks that the score of pos from White's point of view is minus that of its mirror, and
// that each side to move sees the same score in both (also with the other side to move).
void expectSymmetric(const Position& pos, const std::string& what) {
  Position mirror;
  std::string fen = mirroredFenOf(pos);
  ASSERT_TRUE(setBoardFromFen(mirror, fen.c_str())) << what << ": " << fen;
  int side = pos.sideToMove;
  EXPECT_EQ(strongEval(pos, side), strongEval(mirror, side ^ 1)) << what << " / " << fen;
  EXPECT_EQ(strongEval(pos, side ^ 1), strongEval(mirror, side)) << what << " / " << fen;
  EXPECT_EQ(whiteScore(pos), -whiteScore(mirror)) << what << " / " << fen;
}

const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PB3PPP/2RQ1RK1 w - - 0 12",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",  // en passant
    "6k1/5pp1/p3p2p/P2pP3/1P1P4/4BP2/5KPP/8 w - - 0 40",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/k1P5/8/1K6/8/8/8/8 w - - 0 1",                 // a passed pawn on the seventh
    "3r2k1/1R3ppp/8/8/8/8/5PPP/6K1 b - - 0 1",        // a rook on the seventh
    "r3r1k1/pp3ppp/8/8/8/8/PP3PPP/R3R1K1 w - - 0 1",  // open files
    "4k3/pp6/8/8/8/8/PPP3PP/4K3 w - - 0 1",           // doubled, isolated, backward
    "4k3/8/8/4b3/8/8/3B4/4K3 w - - 0 1",              // bishops of one colour
    "4k3/2p5/4b3/8/8/8/3BP3/4K3 w - - 0 1",           // opposite bishops with pawns
    "6k1/8/8/8/8/8/8/4K1NN w - - 0 1",                // two knights
    "6k1/8/8/8/8/8/3b4/4KR2 w - - 0 1",               // a rook against a bishop
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1",
};

TEST(StrongEval, MirrorNegatesTheScore) {
  for (const char* fen : kPositions) {
    Position pos;
    ASSERT_TRUE(setBoardFromFen(pos, fen)) << fen;
    expectSymmetric(pos, fen);
  }
}

TEST(StrongEval, MirrorNegatesTheScoreOnTheFenCorpus) {
  int positions = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QUANDREL_SOURCE_DIR "/tests/fuzz/corpus/fen")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text = text.substr(0, text.find('\0'));
    Position pos;
    if (!setBoardFromFen(pos, text.c_str())) continue;
    positions++;
    expectSymmetric(pos, entry.path().filename().string());
  }
  EXPECT_GE(positions, 100);  // the corpus holds hundreds of accepted positions
}

// The pawn table caches the pawn terms: the evaluation through it, filled or not, equals the
// evaluation without it, also when positions of different pawns meet in one slot.
TEST(StrongEval, PawnTableAnswersAsTheEvaluation) {
  static PawnTable table;  // zeroed, as a new worker's
  for (int round = 0; round < 2; round++) {
    for (const char* fen : kPositions) {
      Position pos;
      ASSERT_TRUE(setBoardFromFen(pos, fen)) << fen;
      for (int side : {WHITE, BLACK}) EXPECT_EQ(strongEval(pos, side, table), strongEval(pos, side)) << fen;
    }
  }
}

// The tuner's model: the counts times the weights, blended by the phase and scaled, is the
// evaluation (up to the rounding of its two divisions, less than 2).
TEST(StrongEval, TraceReproducesTheScore) {
  const StrongWeights& w = builtinStrongWeights();
  for (const char* fen : kPositions) {
    Position pos;
    ASSERT_TRUE(setBoardFromFen(pos, fen)) << fen;
    StrongTrace trace;
    int score = strongEval(pos, WHITE, w, &trace);
    EXPECT_EQ(score, strongEval(pos, WHITE)) << fen;
    long mg = 0, eg = 0;
    for (int i = 0; i < weights::kCount; i++) {
      mg += trace.count[i] * w.w[i].mg;
      eg += trace.count[i] * w.w[i].eg;
    }
    double model = (mg * trace.phase + eg * trace.scale / double(kScaleFull) * (kPhaseMax - trace.phase)) / kPhaseMax;
    EXPECT_NEAR(model, score, 2.0) << fen;
  }
}

struct EndgameCase {
  const char* fen;
  int scale;  // the endgame scale for the side ahead
};

const EndgameCase kEndgames[] = {
    {"6k1/8/8/8/8/8/8/4K1N1 w - - 0 1", 0},            // a knight alone
    {"6k1/8/8/8/8/8/8/4KB2 w - - 0 1", 0},             // a bishop alone
    {"6k1/8/8/8/8/8/8/4K1NN w - - 0 1", 0},            // two knights against the bare king
    {"6k1/8/8/8/8/8/3b4/4KR2 w - - 0 1", 16},          // a rook against a bishop
    {"4k3/2p5/4b3/8/8/8/3BPP2/4K3 w - - 0 1", 32},     // opposite bishops, a pawn up
    {"4k3/2p1r3/4b3/8/8/8/3BPP1R/4K3 w - - 0 1", 48},  // opposite bishops with rooks
    {"6k1/8/8/8/8/8/8/4KR2 w - - 0 1", kScaleFull},    // a rook wins
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", kScaleFull},   // a pawn may win
};

TEST(StrongEval, EndgameScale) {
  for (const EndgameCase& c : kEndgames) {
    Position pos;
    ASSERT_TRUE(setBoardFromFen(pos, c.fen)) << c.fen;
    StrongTrace trace;
    strongEval(pos, WHITE, builtinStrongWeights(), &trace);
    EXPECT_EQ(trace.scale, c.scale) << c.fen;
  }
}

}  // namespace
