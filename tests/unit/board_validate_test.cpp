// Set-up positions: which ones the engine accepts, and what it drops from them.
#include <gtest/gtest.h>

#include "board/validate.h"
#include "board_testutil.h"

using namespace quandrel;
using namespace quandrel::testutil;

namespace {

// Feeds positions to game.setUp and checks which are refused, which castling rights and en-passant
// square survive, and that a refusal leaves the current position as it was. The same rules are
// then checked one level lower: settlePosition gets setups built by hand, so that the exact
// SetupFault can be compared and not just a yes or no. The last test walks the move tree from very
// wide positions. The tests that read the shared game object set up a position first. The value
// here is negative, which no combination of kept flags can be.
constexpr int kRefused = -1;

struct SetupCase {
  const char* what;
  const char* fen;
  int flags;  // castling and en-passant flags kept, or kRefused
};

// The flag value is the castling bits or-ed with the en-passant square. Squares stay below 64 and
// the castling bits start at 64, so the two cannot mix: 64 and 256 are white's king and queen
// side, 128 and 512 are black's, and the four add up to 960. The square d6 is 3 + 8 * 5 = 43, and
// e6 is 44. A 0 means accepted with nothing kept, which is not the same as refused.
const SetupCase kSetupCases[] = {
    // Castling rights need their king and rook at home.
    {"a king on d1 has no king-side right", "4k3/8/8/8/8/8/8/3K3R w K - 0 1", 0},
    {"a king on f1 has no rights, black keeps its own", "r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", 128 | 512},
    {"a black rook in white's corner", "4k3/8/8/8/8/8/8/r3K2R w KQ - 0 1", 64},
    {"all four rights", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 960},
    // En-passant squares: kept when the double step can have been played.
    {"d6 after d7-d5", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 43},
    {"d3 with d2 occupied is dropped", "r2qkbnr/1ppp1p2/b4p2/5P2/1npP4/7N/PP1P4/RNBQKBr1 b Qkq d3 0 1",
     256 | 128 | 512},
    {"d6 with d7 occupied is dropped", "4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1", 0},
    {"d6 is dropped: before d7-d5 the queen on a8 gave check through d5", "q3k3/8/8/2PpP3/4K3/8/8/8 w - d6 0 1", 0},
    {"the checker is the pawn that made the double step", "4k3/8/8/3p4/4K3/8/8/8 w - d6 0 1", 43},
    {"the double step uncovered a bishop's check", "3bk3/8/8/4p3/7K/8/8/8 w - e6 0 1", 44},
    {"the check comes from c5, not from the pawn on d5", "7k/8/8/2ppP3/1N1K4/8/8/8 w - d6 0 1", kRefused},
    {"a knight's check cannot follow a double step", "4k3/8/8/3p4/8/5n2/8/4K3 w - d6 0 1", kRefused},
    {"no double check after a double step", "4k3/8/8/3p4/r3K3/8/8/8 w - d6 0 1", kRefused},
    // Checks.
    {"the side not to move in check", "4k3/8/8/8/8/8/3Pr3/4K3 b - - 0 1", kRefused},
    {"both kings in check", "4k2R/8/8/8/8/8/8/4K2r w - - 0 1", kRefused},
    {"kings side by side", "8/8/8/3kK3/8/8/8/8 w - - 0 1", kRefused},
    {"kings touching diagonally", "8/8/8/3k4/4K3/8/8/8 b - - 0 1", kRefused},
    {"a rook and a knight give check", "4k3/8/8/8/8/3n4/8/r3K3 w - - 0 1", 0},
    {"a bishop and a rook give check (a promotion)", "4k3/8/8/8/1b6/8/8/4K2r w - - 0 1", 0},
    {"three checkers", "4k3/8/8/8/8/3n4/3p4/r3K3 w - - 0 1", kRefused},
    {"two rooks on one rank through the king", "4k3/8/8/8/8/8/8/r3K2r w - - 0 1", kRefused},
    {"a knight and a pawn cannot both give check", "4k3/8/8/8/8/3n4/5p2/4K3 w - - 0 1", kRefused},
    {"two knights cannot both give check", "4k3/8/8/8/8/3n1n2/8/4K3 w - - 0 1", kRefused},
    // Counts of pieces.
    {"nine pawns", "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", kRefused},
    {"a second queen with all eight pawns", "4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - - 0 1", kRefused},
    {"a second queen with one pawn missing", "4k3/8/8/8/8/8/PPPPPPP1/QQ2K3 w - - 0 1", 0},
    {"three black knights with eight pawns", "nnn1k3/pppppppp/8/8/8/8/8/4K3 w - - 0 1", kRefused},
    {"nine queens and no pawn", "kr6/rr6/8/8/8/QQQQQQQQ/8/Q3K3 w - - 0 1", 0},
    {"thirty queens", "QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q1Q4Q/BR5Q/kBKQQQQQ w - - 0 1", kRefused},
    {"sixteen pieces with three rooks", "rrr1k3/ppppppp1/8/8/8/8/8/4K3 w - - 0 1", 0},
    // The positions of the long-game and draw tests.
    {"fifty-move count at the ring's last index", "4k3/8/8/8/8/8/8/4K2R b - - 98 512", 0},
    {"bishop against knight", "n6k/3r4/8/1B6/8/8/8/4K3 w - - 0 1", 0},
    {"mate on the hundredth half-move", "7k/8/6K1/8/8/8/8/R7 w - - 99 80", 0},
};

TEST(SetupPositions, AcceptedWithTheirRightsOrRefused) {
  for (const SetupCase& c : kSetupCases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    // A known position with all four castling rights goes in before each row, so a refusal has
    // something distinct to preserve and no row depends on the one before it.
    ASSERT_TRUE(game.setUp(kKiwipete));
    Snapshot before = Snapshot::take();
    bool accepted = game.setUp(c.fen);
    EXPECT_EQ(accepted, c.flags != kRefused);
    if (!accepted) {
      // The snapshot covers boards, counters, material and key, so a refused setup that had
      // already written part of its position would show here.
      EXPECT_EQ(Snapshot::take(), before);  // the old position is kept
      continue;
    }
    EXPECT_EQ(game.position.castling | game.position.enPassant, c.flags);
    EXPECT_EQ(invariantFault(), "");
  }
}

// The fault reported for a setup built directly (the reasons behind the refusals above).
TEST(SetupPositions, FaultReasons) {
  // Builds a setup from square and piece code pairs, where a negative code means a black piece:
  // {"e2", -KING} is a black king on e2. Only the boards and the side are filled; castling and en
  // passant stay zero unless the caller sets them afterwards.
  auto setup = [](std::initializer_list<std::pair<const char*, int>> pieces, int side) {
    PositionSetup s{};
    s.side = side;
    for (auto [square, code] : pieces) {
      int color = code < 0 ? BLACK : WHITE, piece = code < 0 ? -code : code;
      s.pieces[piece] |= 1ULL << sq(square);
      s.colors[color] |= 1ULL << sq(square);
    }
    return s;
  };
  // Each setup breaks one rule, so the expected fault does not depend on the order in which the
  // rules are tested. The last one keeps the rook and knight of the three-checker case without the
  // pawn, which shows that two checkers alone are no fault.
  struct Case {
    const char* what;
    PositionSetup s;
    SetupFault fault;
  } cases[] = {
      {"no black king", setup({{"e1", KING}}, WHITE), SetupFault::KingCount},
      {"a pawn on the first rank", setup({{"e1", KING}, {"e8", -KING}, {"a1", -PAWN}}, WHITE),
       SetupFault::PawnOnEdgeRank},
      {"kings touch", setup({{"e1", KING}, {"e2", -KING}}, WHITE), SetupFault::KingsTouch},
      {"opponent in check", setup({{"e1", KING}, {"e8", -KING}, {"e2", ROOK}}, WHITE), SetupFault::OpponentInCheck},
      {"three checkers", setup({{"e1", KING}, {"e8", -KING}, {"a1", -ROOK}, {"d3", -KNIGHT}, {"d2", -PAWN}}, WHITE),
       SetupFault::TooManyCheckers},
      {"two sliders on one line", setup({{"e1", KING}, {"e8", -KING}, {"a1", -ROOK}, {"h1", -QUEEN}}, WHITE),
       SetupFault::ImpossibleCheck},
      {"a sound position", setup({{"e1", KING}, {"e8", -KING}, {"a1", -ROOK}, {"d3", -KNIGHT}}, WHITE),
       SetupFault::None},
  };
  for (Case& c : cases) EXPECT_EQ(settlePosition(c.s), c.fault) << c.what;
  // The king on d4 is attacked by the pawn on c5, not by the one on d5. The move d7-d5 neither
  // moved the c5 pawn nor opened a line for it, so the check must have been there before, which
  // cannot be.
  PositionSetup ep = setup({{"d4", KING}, {"h8", -KING}, {"c5", -PAWN}, {"d5", -PAWN}, {"e5", PAWN}}, WHITE);
  ep.enPassant = sq("d6");
  EXPECT_EQ(settlePosition(ep), SetupFault::EnPassantCheck);
  // With eight pawns on the board nothing has been promoted, so the second queen is one too many.
  // The knight is within the original two and adds nothing to the fault.
  PositionSetup promoted = setup({{"e1", KING}, {"e8", -KING}, {"a3", QUEEN}, {"b3", QUEEN}, {"h3", KNIGHT}}, WHITE);
  for (const char* p : {"a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2"}) {
    promoted.pieces[PAWN] |= 1ULL << sq(p);
    promoted.colors[WHITE] |= 1ULL << sq(p);
  }
  EXPECT_EQ(settlePosition(promoted), SetupFault::TooManyPromoted);
}

// The position with the most moves known, and nine queens with three rooks against them:
// the lists hold every move (run under AddressSanitizer in the asan build).
TEST(SetupPositions, MoveListsHoldTheWidestPositions) {
  ASSERT_TRUE(game.setUp("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1"));
  // At depth 1 perft counts the moves of a single list, so this is also the length that list must
  // hold.
  EXPECT_EQ(perft(game.position, 1, game.position.sideToMove), 218u);
  EXPECT_GT(perft(game.position, 3, game.position.sideToMove), 0u);
  ASSERT_TRUE(game.setUp("kr6/rr6/8/8/8/QQQQQQQQ/8/Q3K3 w - - 0 1"));
  // The count itself is not known here, only that it is not zero; the call is made to fill the
  // lists at three successive plies.
  EXPECT_GT(perft(game.position, 3, game.position.sideToMove), 0u);
  EXPECT_EQ(invariantFault(), "");
}

}  // namespace
