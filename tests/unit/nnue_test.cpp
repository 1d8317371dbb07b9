// The strong search's network: the accumulators brought up to date move by move against a
// full refresh over tables of move sequences (castlings, en passant, promotions, Chess960),
// every kernel version against the plain one, the built-in network's integer scores against
// the trainer's floating-point ones, and the refusal of files that are no network.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "eval/nnue/accumulator.h"
#include "eval/nnue/simd.h"
#include "shared_game.h"

using namespace quandrel;
using namespace quandrel::nnue;

namespace {

// Moves are coordinate text and alternate sides, starting with the side to move in fen. The test
// plays each line to its end and then takes it back to the start.
struct MoveSequence {
  const char* what;
  const char* fen;
  bool chess960;
  std::vector<const char*> moves;
};

// In the two Chess960 rows castling is written as the king moving onto its own rook: c1b1 with the
// king on c1 leaves the king there and brings the rook from b1 to d1.
const MoveSequence kSequences[] = {
    {"both castlings, both sides",
     "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1",
     false,
     {"e1g1", "e8c8", "a2a3", "h7h6", "g1h1", "c8b8"}},
    {"queen-side castling for White, king-side for Black",
     "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1",
     false,
     {"e1c1", "e8g8", "c1b1", "g8h8"}},
    {"en passant, both sides",
     "rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     false,
     {"e2e4", "d4e3", "f2e3", "e7e5", "g1f3", "e5e4", "d2d4", "e4d3"}},
    {"promotions, with captures and under-promotions",
     "1n2k3/P1P5/8/8/3K4/8/1p3p2/6N1 w - - 0 1",
     false,
     {"a7b8n", "f2g1n", "c7c8b", "b2b1q", "d4e5", "e8d8"}},
    {"captures of every piece",
     "r1bqk2r/ppp2ppp/2n2n2/1B1pp3/1b1PP3/2N2N2/PPP2PPP/R1BQK2R w KQkq - 0 1",
     false,
     {"e4d5", "f6d5", "f3e5", "d5c3", "b2c3", "b4c3", "c1d2", "c3a1", "d1a1", "d8d4", "e5c6", "d4d2", "e1d2"}},
    {"Chess960 castlings: the king onto its rook, the rook across the king",
     "1rk1r3/pppppppp/8/8/8/8/PPPPPPPP/1RK1R3 w EBeb - 0 1",
     true,
     {"c1e1", "c8b8", "b2b3", "b7b6"}},
    {"Chess960 castlings, one with the king staying on its square",
     "1rk3r1/pppppppp/8/8/8/8/PPPPPPPP/1RK3R1 w GBgb - 0 1",
     true,
     {"c1b1", "c8g8", "a2a3", "a7a6"}},
};

// The hidden values of pos computed afresh, both perspectives.
void expectFresh(const AccumulatorStack& stack, const Position& pos, const std::string& where) {
  // The stack must have been evaluated for pos just before this call, since values(p) is only read
  // here and would otherwise belong to an earlier position.
  const Network& net = defaultNetwork();
  for (int p = WHITE; p <= BLACK; p++) {
    std::int16_t fresh[kHidden];
    refresh(net, pos, p, fresh);
    // The comparison is byte for byte over the whole row, so one hidden value off by one fails
    // even where the final score would hide it.
    EXPECT_EQ(0, std::memcmp(fresh, stack.values(p), sizeof fresh)) << where << ", perspective " << p;
  }
}

TEST(Network, MovesUpdateTheAccumulatorsAsAFullRefreshWould) {
  const Network& net = defaultNetwork();
  for (const MoveSequence& s : kSequences) {
    Position pos;
    pos.chess960 = s.chess960;
    ASSERT_TRUE(setBoardFromFen(pos, s.fen)) << s.what;
    AccumulatorStack stack;
    // A reset stack has no earlier position to build on, so this first evaluation sets the base
    // from which the moves below are replayed.
    stack.reset();
    stack.evaluate(net, pos, pos.sideToMove);
    std::vector<Move> made;
    for (const char* text : s.moves) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%s", text);
      Move m;
      int side = pos.sideToMove;
      // The result 1 means a playable move. The test stops on anything else, because each later
      // move depends on the position this one leaves.
      ASSERT_EQ(1, parseMove(pos, buf, side, kNoMove, m)) << s.what << ": " << text;
      // The mover is passed explicitly and the turn is flipped by hand afterwards, which is why
      // side is read before the move. The stack gets the same move, keeping its depth equal to the
      // number of moves made.
      pos.makeMove(m, side);
      pos.sideToMove ^= 1;
      stack.push(m);
      made.push_back(m);
      // Every other position is evaluated, so that some updates replay two moves at once.
      if (made.size() % 2 == 0 || made.size() == s.moves.size()) {
        // This call also brings the stack up to date, so it has to come before expectFresh. The
        // thirteen-move capture line is evaluated after moves 2, 4, up to 12, and then 13, so its
        // last update replays a single move.
        EXPECT_EQ(stack.evaluate(net, pos, pos.sideToMove), evaluate(net, pos, pos.sideToMove)) << s.what;
        expectFresh(stack, pos, std::string(s.what) + " after " + text);
      }
    }
    // Taking back mirrors playing: the turn is flipped first, so that unmakeMove receives the side
    // that made the move. In a six-move line the positions after moves 5, 3 and 1 were passed over
    // on the way forward and are evaluated on the stack for the first time here.
    while (!made.empty()) {
      pos.sideToMove ^= 1;
      pos.unmakeMove(made.back(), pos.sideToMove);
      made.pop_back();
      stack.pop();
      stack.evaluate(net, pos, pos.sideToMove);
      expectFresh(stack, pos, std::string(s.what) + " taken back to move " + std::to_string(made.size()));
    }
  }
}

// Every kernel version this CPU has gives the plain version's numbers, on random rows that
// reach the clipping at both ends.
TEST(Network, EveryKernelVersionComputesTheSameNumbers) {
  const Kernels* plain = kernelsNamed("scalar");
  ASSERT_NE(nullptr, plain);
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(7);
  // With values up to 600 in size, a source row plus two added and two subtracted rows stays
  // within 3000, far inside 16 bits, so no version can differ merely by how it overflows.
  std::uniform_int_distribution<int> value(-600, 600), weight(-kMaxOutputWeight, kMaxOutputWeight);
  // Row 0 is the source, rows 1 and 2 are added, rows 3 and 4 subtracted, and row 5 is the second
  // input of output, which needs one weight for each value of its two inputs.
  std::vector<std::int16_t> rows(6 * kHidden), weights(2 * kHidden);
  for (auto& v : rows) v = static_cast<std::int16_t>(value(rng));
  for (auto& w : weights) w = static_cast<std::int16_t>(weight(rng));
  const std::int16_t* src = rows.data();
  const std::int16_t* add[2] = {rows.data() + kHidden, rows.data() + 2 * kHidden};
  const std::int16_t* sub[2] = {rows.data() + 3 * kHidden, rows.data() + 4 * kHidden};
  std::int16_t expected[kHidden];
  plain->update(src, expected, add, 2, sub, 2);
  std::int32_t expectedOut = plain->output(expected, rows.data() + 5 * kHidden, weights.data());
  int versions = 0;
  for (const char* name : {"scalar", "sse2", "avx2"}) {
    const Kernels* k = kernelsNamed(name);
    // A null result means the version is not available here, so it is passed over rather than
    // failed.
    if (!k) continue;
    versions++;
    std::int16_t got[kHidden];
    k->update(src, got, add, 2, sub, 2);
    EXPECT_EQ(0, std::memcmp(expected, got, sizeof got)) << name;
    EXPECT_EQ(expectedOut, k->output(got, rows.data() + 5 * kHidden, weights.data())) << name;
  }
  EXPECT_GE(versions, 1);
}

// The trainer wrote its floating-point scores of the built-in network beside it.
TEST(Network, IntegerScoresMatchTheTrainersWithinTheQuantization) {
  std::ifstream in(QUANDREL_SOURCE_DIR "/tests/unit/data/nnue-float-scores.txt");
  ASSERT_TRUE(in);
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // A line holds a FEN, the separator and the score; the three characters of the separator are
    // skipped below.
    std::size_t bar = line.find(" | ");
    ASSERT_NE(std::string::npos, bar) << line;
    Position pos;
    ASSERT_TRUE(setBoardFromFen(pos, line.substr(0, bar).c_str())) << line;
    double trained = std::stod(line.substr(bar + 3));
    int score = evaluate(defaultNetwork(), pos, pos.sideToMove);
    // The weights round to 1/255 (hidden) and 1/256 (output): over 500 training positions the
    // first network's integer scores stayed within 12.5 centipawns of the trainer's.
    EXPECT_NEAR(trained, score, 16) << line;
    checked++;
  }
  // Without this count, a data file holding nothing but comments would pass.
  EXPECT_GE(checked, 5);
}

// A network file as the trainer writes it, from the built-in network's numbers.
std::string networkBytes() {
  // The order written here fixes the offsets used by the damaged files below: version right after
  // the magic, inputs 4 bytes on, hidden size 8 bytes on, and the output bias in the last 4 bytes.
  const Network& net = defaultNetwork();
  std::string b(kMagic, sizeof kMagic);
  auto put32 = [&b](std::uint32_t v) {
    // Low byte first, whatever the machine's own byte order: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; i++) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto put16 = [&b](std::int16_t v) {
    // Masking keeps the two's complement bytes of negative weights: -2 is written as FE FF.
    b.push_back(static_cast<char>(v & 255));
    b.push_back(static_cast<char>((v >> 8) & 255));
  };
  put32(kVersion);
  put32(kInputs);
  put32(kHidden);
  for (auto& row : net.hiddenWeights)
    for (std::int16_t w : row) put16(w);
  for (std::int16_t v : net.hiddenBias) put16(v);
  for (std::int16_t w : net.outputWeights) put16(w);
  put32(static_cast<std::uint32_t>(net.outputBias));
  return b;
}

// The bytes come from a function so that the built-in network is read when the test runs, not
// while static objects are being set up. The refusal message has to contain why.
struct BadFile {
  const char* what;
  std::string (*bytes)();
  const char* why;
};

const BadFile kBadFiles[] = {
    {"empty", [] { return std::string(); }, "no network header"},
    {"text", [] { return std::string("not a network at all\n"); }, "no network header"},
    {"wrong magic",
     [] {
       std::string b = networkBytes();
       b[0] = 'X';
       return b;
     },
     "no network header"},
    {"wrong version",
     [] {
       std::string b = networkBytes();
       b[sizeof kMagic] = 9;
       return b;
     },
     "version"},
    {"wrong hidden size",
     [] {
       std::string b = networkBytes();
       b[sizeof kMagic + 8] = 1;
       return b;
     },
     "layer sizes"},
    {"truncated", [] { return networkBytes().substr(0, kFileSize - 1); }, "truncated"},
    {"longer", [] { return networkBytes() + "x"; }, "longer"},
    {"output weight out of range",
     [] {
       std::string b = networkBytes();
       std::size_t at = kFileSize - 4 - 2;  // the last output weight
       // Low byte first, this is 0x7f00, or 32512, in a file whose size and header are still
       // right, so only the range check can refuse it.
       b[at] = 0x00, b[at + 1] = 0x7f;
       return b;
     },
     "out of range"},
};

TEST(Network, FilesThatAreNoNetworkAreRefusedAndTheNetworkStays) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() /
                 ("quandrel-nnue-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  const char* why = nullptr;
  ASSERT_TRUE(game.loadNetwork(nullptr, why));
  // The address is kept, not the numbers, so the checks below also notice a refused file that
  // replaced the network with an equal copy.
  const nnue::Network* before = game.threads.network();
  for (const BadFile& f : kBadFiles) {
    fs::path p = dir / "bad.qnet";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded, and opening it truncates whatever the previous case left.
    std::ofstream(p, std::ios::binary) << f.bytes();
    // Cleared so that the message of the previous case cannot pass for this one's.
    why = nullptr;
    EXPECT_FALSE(game.loadNetwork(p.string().c_str(), why)) << f.what;
    ASSERT_NE(nullptr, why) << f.what;
    EXPECT_NE(nullptr, std::strstr(why, f.why)) << f.what << ": " << why;
    EXPECT_EQ(before, game.threads.network()) << f.what;
    EXPECT_STREQ(kDefaultNetworkName, game.networkFile()) << f.what;
  }
  EXPECT_FALSE(game.loadNetwork(dir.string().c_str(), why));
  EXPECT_STREQ("it is a directory", why);
  EXPECT_FALSE(game.loadNetwork((dir / "missing.qnet").string().c_str(), why));
  EXPECT_STREQ("it cannot be read", why);
  EXPECT_EQ(before, game.threads.network());
  // The built-in network's own numbers, written out, are a network.
  fs::path good = dir / "good.qnet";
  std::ofstream(good, std::ios::binary) << networkBytes();
  EXPECT_TRUE(game.loadNetwork(good.string().c_str(), why));
  // Equal numbers still make a separate network object, so the address changes while the score
  // below must not.
  EXPECT_NE(before, game.threads.network());
  Position pos;
  ASSERT_TRUE(setBoardFromFen(pos, sfen));
  EXPECT_EQ(evaluate(defaultNetwork(), pos, WHITE), evaluate(*game.threads.network(), pos, WHITE));
  EXPECT_TRUE(game.loadNetwork(kBuiltInNetworkName, why));
  EXPECT_EQ(&defaultNetwork(), game.threads.network());
  EXPECT_TRUE(game.loadNetwork(kNoNetworkName, why));
  // Choosing no network counts as success and leaves a null pointer, so a true result does not
  // promise a network to evaluate with.
  EXPECT_EQ(nullptr, game.threads.network());
  // The game is shared by the whole test run, so the test ends on the network it started with.
  EXPECT_TRUE(game.loadNetwork("", why));
  EXPECT_EQ(before, game.threads.network());
  fs::remove_all(dir);
}

}  // namespace
