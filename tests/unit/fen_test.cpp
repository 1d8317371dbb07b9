// Position setup from FEN text.
#include <gtest/gtest.h>

#include "board_testutil.h"
#include "shared_game.h"

using namespace quandrel;
using namespace quandrel::testutil;

namespace {

// Sets positions up from FEN text through the shared `game` object and checks what `setUp` leaves
// in it. Accepted texts are checked field by field, by writing the position back as FEN, and by
// comparing it with its colour-swapped mirror image. Rejected texts must return false and leave
// the previous position, the key record and the book flag alone. As the tests share one `game`,
// each calls `setUp` before it reads a position, and a value that `setUp` must overwrite is first
// given a different one.
TEST(Fen, StartPosition) {
  game.book.open = 1;
  ASSERT_TRUE(game.setUp(sfen));
  EXPECT_EQ(game.position.material, 0);
  EXPECT_EQ(game.position.sideToMove, 0);
  EXPECT_EQ(game.position.castling, kAllCastling);
  EXPECT_EQ(game.position.enPassant, 0);
  EXPECT_EQ(game.position.fiftyMoveCount, 0);
  EXPECT_EQ(game.position.gamePly, 0);
  EXPECT_EQ(game.position.kingSquare[0], 4);
  EXPECT_EQ(game.position.kingSquare[1], 60);
  EXPECT_EQ(game.position.colors[0] | game.position.colors[1], 0xFFFF00000000FFFFULL);
  EXPECT_EQ(game.position.key, hashFromScratch());
  EXPECT_EQ(game.book.open, 0);  // a set-up position is never played from the book
  EXPECT_EQ(fenOf(game.position.sideToMove), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

// The ply counts half-moves from the first move: 2 * (80 - 1) for the full moves already played,
// plus 1 because Black is to move, gives 159. That ply is also the index at which the position's
// own key must stand in the record.
TEST(Fen, CountersAndClearedRepetitionKeys) {
  // A nonzero filler in each slot, so a slot that `setUp` failed to clear shows up as 0x1234
  // instead of passing by luck.
  for (auto& k : game.position.keyHistory) k = 0x1234;
  ASSERT_TRUE(game.setUp("8/8/8/8/8/8/8/K6k b - - 37 80"));
  EXPECT_EQ(game.position.sideToMove, 1);
  EXPECT_EQ(game.position.gamePly, 159);
  EXPECT_EQ(game.position.fiftyMoveCount, 37);
  for (int i = 0; i < 159; i++) ASSERT_EQ(game.position.keyHistory[i], 0u) << i;
  EXPECT_EQ(game.position.keyHistory[159],
            game.position.keyFor(game.position.sideToMove));  // the set-up position opens the repetition record
  for (int i = 160; i < 1024; i++) ASSERT_EQ(game.position.keyHistory[i], 0u) << i;  // the ring holds no older game
  EXPECT_EQ(game.position.kingSquare[WHITE], 0);
  EXPECT_EQ(game.position.kingSquare[BLACK], 7);
}

// One FEN with the values expected from it, two of them packed to keep the rows short. `flags` can
// join rights and square because squares stay below 64 and the lowest right is 64: 960 | 20 is all
// four rights with e3. `count` holds the ply in its low ten bits: 1024 * 12 + 58 is a clock of 12
// at ply 58.
struct FieldCase {
  const char* what;
  const char* fen;
  int side;
  int flags;  // the castling rights' bits with the en-passant square
  int count;  // the fifty-move count times 1024 with the game ply
  int material;
};

// Returns void because gtest's ASSERT macros leave the function with a plain return. A text that
// is refused therefore ends only its own row.
void checkFenFieldsExample(const FieldCase& c) {
  ASSERT_TRUE(game.setUp(c.fen)) << c.what;
  EXPECT_EQ(game.position.sideToMove, c.side) << c.what;
  EXPECT_EQ(game.position.castling | game.position.enPassant, c.flags) << c.what;
  EXPECT_EQ(game.position.fiftyMoveCount, c.count >> 10) << c.what;
  // Only the ply's place in the 1024-entry ring is compared. Move 9999 with Black to move is ply 2
  // * 9998 + 1 = 19997, which is 541 modulo 1024.
  EXPECT_EQ(game.position.gamePly & kRingMask, c.count & 1023) << c.what;
  EXPECT_EQ(game.position.material, c.material) << c.what;
  EXPECT_EQ(game.position.key, hashFromScratch()) << c.what;
  EXPECT_EQ(invariantFault(), "") << c.what;
}

const FieldCase kFenFieldsCases[] = {
    FieldCase{"en passant e3 is square 20", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 1, 960 | 20,
              1, 0},
    FieldCase{"en passant d6 for white", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", 0, 43, 2, 0},
    FieldCase{"an en-passant square with no pawn behind it is ignored", "4k3/8/8/8/8/8/8/4K3 b - e3 0 1", 1, 0, 1, 0},
    FieldCase{"an en-passant square on the wrong rank for the side is ignored", "4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", 0,
              0, 0, 100},
    FieldCase{"an en-passant square that is occupied is ignored", "4k3/8/8/8/4P3/4N3/8/4K3 b - e3 0 1", 1, 0, 1, 390},
    FieldCase{"a pawn of the side to move behind the square does not count", "4k3/8/8/8/4p3/8/8/4K3 b - e3 0 1", 1, 0,
              1, -100},
    FieldCase{"missing side means white", "4k3/8/8/8/8/8/8/4K3", 0, 0, 0, 0},
    FieldCase{"missing fields take their defaults", "4k3/8/8/8/8/8/8/4K3 b", 1, 0, 1, 0},
    FieldCase{"castling letters", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 0, 64 | 512, 0, 0},
    FieldCase{"castling letters in any order", "r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1", 0, 960, 0, 0},
    FieldCase{"a dash means no rights", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0, 0, 0, 0},
    FieldCase{"rights without their king and rook are dropped", "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 0, 0, 0, 0},
    FieldCase{"a right needs its own rook in the corner", "r3k2r/8/8/8/8/8/8/r3K2N w KQkq - 0 1", 0, 640, 0, -1210},
    FieldCase{"a right needs its king at home", "r4k1r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0, 320, 0, 0},
    FieldCase{"an en-passant square whose start square is occupied is dropped", "4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1",
              0, 0, 0, -100},
    FieldCase{"half-move clock and move number", "4k3/8/8/8/8/8/8/4K3 w - - 12 30", 0, 0, 1024 * 12 + 58, 0},
    FieldCase{"the half-move clock stops at 100", "4k3/8/8/8/8/8/8/4K3 w - - 150 30", 0, 0, 1024 * 100 + 58, 0},
    FieldCase{"a negative half-move clock counts as 0", "4k3/8/8/8/8/8/8/4K3 w - - -5 30", 0, 0, 58, 0},
    FieldCase{"move number 0 counts as 1", "4k3/8/8/8/8/8/8/4K3 b - - 0 0", 1, 0, 1, 0},
    FieldCase{"a move number past the ring's length", "4k3/8/8/8/8/8/8/4K3 b - - 3 9999", 1, 0,
              1024 * 3 + (2 * 9998 + 1) % 1024, 0},
    FieldCase{"tabs separate fields", "4k3/8/8/8/8/8/8/4K3\tb\t-\t-\t4\t6", 1, 0, 1024 * 4 + 11, 0},
    FieldCase{"a trailing line end", "4k3/8/8/8/8/8/8/4K3 w - - 0 3\n", 0, 0, 4, 0},
    FieldCase{"material: white minus black", "rnbqk3/8/8/8/8/8/8/QQ2K1NB w - - 0 1", 0, 0, 0,
              950 * 2 + 290 + 310 - (500 + 290 + 310 + 950)},
    FieldCase{"bare slashes are empty ranks", "4k3//////PPPPPPPP/4K3 w - - 0 1", 0, 0, 0, 800}};

TEST(FenFields, Example) {
  for (const auto& c : kFenFieldsCases) {
    // Names the row in failures reported from inside the helper, whose line numbers are the same
    // for all rows.
    SCOPED_TRACE(c.what);
    checkFenFieldsExample(c);
  }
}

// The castling rights read in standard chess and in Chess960. Standard chess keeps only the
// rights whose king and rook stand at home (e-file, corners) and drops the others; Chess960
// reads X-FEN (KQkq the outermost rook, a file letter an inner one) and Shredder-FEN.
struct CastlingCase {
  const char* what;
  const char* fen;
  int standard;  // the rights kept in standard chess
  int chess960;  // the rights kept in Chess960
};

constexpr int kWhite = kWhiteKingside | kWhiteQueenside, kBlack = kBlackKingside | kBlackQueenside;
const CastlingCase kCastlingCases[] = {
    {"kings and rooks at home", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", kAllCastling, kAllCastling},
    {"rooks' files at home", "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", kAllCastling, kAllCastling},
    {"the king on d1", "4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1", 0, kWhite},
    {"the king on d1, by the rooks' files", "4k3/8/8/8/8/8/8/R2K3R w HA - 0 1", 0, kWhite},
    {"the king-side rook on g1", "4k3/8/8/8/8/8/8/4K1R1 w K - 0 1", 0, kWhiteKingside},
    {"the queen-side rook on b8", "1r2k3/8/8/8/8/8/8/4K3 b q - 0 1", 0, kBlackQueenside},
    {"an inner rook by its file", "4k3/8/8/8/8/8/8/4KR1R w F - 0 1", 0, kWhiteKingside},
    {"a Chess960 start position", "1rk3r1/pppppppp/8/8/8/8/PPPPPPPP/1RK3R1 w KQkq - 0 1", 0, kAllCastling},
    {"one side at home, the other not", "r3k2r/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", kBlack, kAllCastling},
};

TEST(Fen, CastlingRightsInStandardChessAndChess960) {
  for (const CastlingCase& c : kCastlingCases) {
    SCOPED_TRACE(c.what);
    for (bool chess960 : {false, true}) {
      SCOPED_TRACE(chess960 ? "Chess960" : "standard chess");
      game.position.chess960 = chess960;
      ASSERT_TRUE(game.setUp(c.fen));
      EXPECT_EQ(game.position.castling, chess960 ? c.chess960 : c.standard);
      EXPECT_TRUE(chess960 || game.position.castlingTable.standard);
      EXPECT_EQ(game.position.key, hashFromScratch());
      EXPECT_EQ(invariantFault(), "");
    }
    game.position.chess960 = false;
  }
}

// The comparison is by text, so these constants must be spelled just as `fenOf` writes them,
// counters included.
TEST(Fen, PlacementOfTheWellKnownPositions) {
  const char* fens[] = {kKiwipete, kPerft3, kPerft4, kPerft5, kPerft6};
  for (const char* f : fens) {
    ASSERT_TRUE(game.setUp(f)) << f;
    EXPECT_EQ(fenOf(game.position.sideToMove), f);
    EXPECT_EQ(invariantFault(), "") << f;
  }
}

// The twin reverses the ranks and swaps the colours, the side to move and the case of the castling
// letters, but keeps the files: d6 becomes d3, and the rook on g1 becomes one on g8. The move
// number stays 30 although the ply goes from 58 to 59. Both directions are checked.
TEST(Fen, MirroredTwin) {
  struct Case {
    const char* fen;
    const char* twin;
  } cases[] = {
      {"r3k2r/8/8/3pP3/8/8/8/R3K1R1 w Qkq d6 0 30", "r3k1r1/8/8/8/3Pp3/8/8/R3K2R b KQq d3 0 30"},
      {"4k3/8/8/8/8/8/4P3/4K2R b K - 3 41", "4k2r/4p3/8/8/8/8/8/4K3 w k - 3 41"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(game.setUp(c.fen)) << c.fen;
    EXPECT_EQ(mirroredFenOf(game.position), c.twin);
    ASSERT_TRUE(game.setUp(c.twin)) << c.twin;
    EXPECT_EQ(mirroredFenOf(game.position), c.fen);
  }
}

TEST(Fen, KingSquares) {
  ASSERT_TRUE(game.setUp("8/8/8/8/3k4/8/8/6K1 w - - 0 1"));
  EXPECT_EQ(game.position.kingSquare[WHITE], sq("g1"));
  EXPECT_EQ(game.position.kingSquare[BLACK], sq("d4"));
  // Both kings share one bitboard; colour is kept apart from piece type.
  EXPECT_EQ(game.position.pieces[KING], squares("g1 d4"));
}

// Both strings must be defined before `kRejected`, which stores their `c_str()` pointers: globals
// in one source file are initialised in order of definition. They are const, so the pointers stay
// valid. This one is 17 + 70 = 87 characters long.
const std::string kLongPlacement = "8/8/8/8/8/8/8/K6k" + std::string(70, '/');
const std::string kLongWord = "4k3/8/8/8/8/8/8/4K3 w " + std::string(200, 'K') + " - 0 1";

const char* const kRejected[] = {
    "",
    "   ",
    "8/8/8/8/8/8/8/8 w - - 0 1",                             // no kings
    "4k3/8/8/8/8/8/8/8 w - - 0 1",                           // no white king
    "8/8/8/8/8/8/8/4K3 b - - 0 1",                           // no black king
    "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",                        // two white kings
    "3kk3/8/8/8/8/8/8/4K3 w - - 0 1",                        // two black kings
    "rnbqkbnrp/8/8/8/8/8/8/4K3 w - - 0 1",                   // nine squares in a rank
    "4k4/8/8/8/8/8/8/4K3 w - - 0 1",                         // nine squares by a digit
    "9/4k3/8/8/8/8/8/4K3 w - - 0 1",                         // digit 9
    "4k3/8/8/8/8/8/8/4K3/8 w - - 0 1",                       // nine ranks
    "4k3/8/8/8/8/8/8/4K3/ w - - 0 1",                        // a slash after the last rank
    "rnbqkbnr/pppppppp/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // six ranks
    "4k3/8/8/8/8/8/4K3 w - - 0 1",                           // seven ranks
    "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                         // side neither w nor b
    "4k3/8/8/8/8/8/8/4K3 W - - 0 1",                         // side in upper case
    "4k3/8/8/8/8/8/8/4K3 B - - 0 1",                         // side in upper case
    "4k3/8/8/8/x7/8/8/4K3 w - - 0 1",                        // not a piece letter
    "4k3/8/8/8/.7/8/8/4K3 w - - 0 1",                        // '.' is no piece in FEN
    "4k3/8/8/8/0P6/8/8/4K3 w - - 0 1",                       // digit 0
    "4k2P/8/8/8/8/8/8/4K3 w - - 0 1",                        // white pawn on rank 8
    "4k3/8/8/8/8/8/8/4K2p w - - 0 1",                        // black pawn on rank 1
    "P3k3/8/8/8/8/8/8/4K3 b - - 0 1",                        // white pawn on rank 8, a-file
    "4k3/8/8/8/8/8/8/4K3 wb - - 0 1",                        // side longer than one letter
    "4k3/8/8/8/8/8/8/4K3 w KQkqK - 0 1",                     // castling longer than four
    "4k3/8/8/8/8/8/8/4K3 w - e3x 0 1",                       // en passant longer than two
    kLongPlacement.c_str(),                                  // placement longer than 71
    kLongWord.c_str(),                                       // a field far too long
};

// A text that is not a usable position leaves every field as it was.
void checkRejected(const char* text) {
  // Starts from a rich position, so that a partial write by the refused text has something to
  // disturb.
  ASSERT_TRUE(game.setUp(kKiwipete));
  // Must follow the `setUp` above, which itself clears the record and closes the book; set
  // earlier, these markers would be gone before the refused text is tried.
  for (auto& k : game.position.keyHistory) k = 0x5555;
  game.book.open = 1;
  Snapshot before = Snapshot::take();
  EXPECT_FALSE(game.setUp(text));
  EXPECT_EQ(Snapshot::take(), before);
  for (int i = 0; i < 1024; i++) ASSERT_EQ(game.position.keyHistory[i], 0x5555u) << i;
  EXPECT_EQ(game.book.open, 1);
  // Closes the book again, since the tests that follow use the same `game`.
  game.book.open = 0;
}

TEST(Fen, RejectedTextsLeaveThePositionUnchanged) {
  for (const char* text : kRejected) {
    SCOPED_TRACE(text);
    // A failed ASSERT in the helper returns only from the helper, so the remaining texts are still
    // tried.
    checkRejected(text);
  }
}

}  // namespace
