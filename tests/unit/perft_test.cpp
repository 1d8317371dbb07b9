// Move-path counts of well-known positions (the deeper counts run as the "deep" tests of
// tests/perft).

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "board_testutil.h"

using namespace quandrel;
using namespace quandrel::testutil;

namespace {

// Counts the move paths of six positions at each listed depth and compares them with fixed
// numbers. A second test turns each position round, colours and board, and expects the same count
// at one depth. Both tests take their cases from the list further down and set up the shared game
// anew; two plain tests cover depth 0 and sides without a legal move.
struct PerftCase {
  const char* name;
  const char* fen;
  std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

std::ostream& operator<<(std::ostream& os, const PerftCase& c) { return os << c.name; }

// The same position with the colours exchanged and the board turned upside down.
std::string mirrored(const std::string& fen) {
  std::istringstream in(fen);
  std::string place, side, castle, ep, half = "0", full = "1";
  in >> place >> side >> castle >> ep >> half >> full;
  std::vector<std::string> ranks;
  std::string r;
  // The added slash ends the last rank too, so the loop stores it like the others.
  for (char ch : place + "/") {
    if (ch == '/') {
      ranks.push_back(r);
      r.clear();
    } else {
      // Flipping bit 32 switches the case of an ASCII letter and so the piece's colour; digits
      // count empty squares and stay.
      r += std::isalpha(static_cast<unsigned char>(ch)) ? static_cast<char>(ch ^ 32) : ch;
    }
  }
  std::string out;
  for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) out += (out.empty() ? "" : "/") + *it;
  std::string c;
  for (char ch : castle) c += ch == '-' ? ch : static_cast<char>(ch ^ 32);
  // Ranks r and 9 - r change places: e3 becomes e6.
  if (ep != "-") ep[1] = static_cast<char>('1' + '8' - ep[1]);
  return out + (side == "w" ? " b " : " w ") + c + " " + ep + " " + half + " " + full;
}

class Perft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(Perft, CountsByDepth) {
  const auto& c = GetParam();
  ASSERT_TRUE(game.setUp(c.fen));
  Snapshot before = Snapshot::take();
  for (std::size_t d = 1; d <= c.counts.size(); d++) {
    EXPECT_EQ(perft(game.position, static_cast<int>(d), game.position.sideToMove), c.counts[d - 1])
        << c.name << " depth " << d;
    // The next depth starts from the same game, so a move not fully undone must end the test here.
    ASSERT_EQ(Snapshot::take(), before) << "perft changed the position";
  }
}

TEST_P(Perft, MirroredCountsAreTheSame) {
  const auto& c = GetParam();
  std::string fen = mirrored(c.fen);
  ASSERT_TRUE(game.setUp(fen.c_str())) << fen;
  // One ply below the deepest count: the start position is compared at depth 4 with 197281. A case
  // needs at least two counts, or the index below would fall before the first.
  std::size_t depth = c.counts.size() - 1;
  EXPECT_EQ(perft(game.position, static_cast<int>(depth), game.position.sideToMove), c.counts[depth - 1])
      << fen << " depth " << depth;
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(WellKnown, Perft,
                         ::testing::Values(PerftCase{"start", sfen, {20, 400, 8902, 197281, 4865609}},
                                           PerftCase{"kiwipete", kKiwipete, {48, 2039, 97862, 4085603}},
                                           PerftCase{"rook_endgame", kPerft3, {14, 191, 2812, 43238, 674624, 11030083}},
                                           PerftCase{"promotions_and_pins", kPerft4, {6, 264, 9467, 422333, 15833292}},
                                           PerftCase{"discovered_promotion", kPerft5, {44, 1486, 62379, 2103487}},
                                           PerftCase{"quiet_middlegame", kPerft6, {46, 2079, 89890, 3894594}}),
                         [](const ::testing::TestParamInfo<PerftCase>& info) { return std::string(info.param.name); });

TEST(Perft, DepthZeroCountsThePositionItself) {
  ASSERT_TRUE(game.setUp(sfen));
  EXPECT_EQ(perft(game.position, 0, WHITE), 1u);
}

TEST(Perft, MatedAndStalematedSidesHaveNoMoves) {
  ASSERT_TRUE(game.setUp("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"));
  EXPECT_EQ(perft(game.position, 1, game.position.sideToMove), 0u);
  ASSERT_TRUE(game.setUp("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"));
  EXPECT_EQ(perft(game.position, 1, game.position.sideToMove), 0u);
}

}  // namespace
