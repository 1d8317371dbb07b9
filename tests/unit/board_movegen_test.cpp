// The three move generators: which moves they list and in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "board_testutil.h"
#include "search/search.h"
#include "search_internals.h"
#include "shared_game.h"

using namespace quandrel;
using namespace quandrel::testutil;

namespace {

// Checks the lists that generateMoves and generateCaptures write, in and out of check, for both
// content and order. Fixed positions are rows of ListCase tables: checkList sets up the row's FEN,
// gets the list as text from movesOf or capsOf and compares it with the expected words. The last
// test walks through random games instead and turns moves into sort keys with layoutKey or
// evasionKey, so a list is in order when its keys rise strictly. All of this works on the one
// shared game object and its per-ply lists, so a list has to be read before the same ply is
// generated again.
std::vector<std::string> words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Puts a space before each word but the first, so the result has the same form as the table texts.
// No words give "", which is how an Exact row with empty moves demands an empty list.
std::string join(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& w : v) out += (out.empty() ? "" : " ") + w;
  return out;
}

enum class Gen { Moves, Caps };
enum class Match {
  Exact,        // the list (or the moves of one piece) is exactly this
  Subsequence,  // these moves occur in this order, others may come between
  Contains,     // these moves occur, in any order
};

// One table row: a position, the generator to run on it and what the list must show. Moves are
// written as from, to and promotion letter, separated by spaces, such as "b7a8q b7b8q".
struct ListCase {
  const char* what;
  const char* fen;
  Gen gen;
  Match match;
  const char* moves;
  // Checked against the whole list, even when fromSquare narrows the comparison with moves.
  const char* absent = "";           // moves that must not be listed
  const char* fromSquare = nullptr;  // look only at the moves of the piece on this square
};

// Runs the generator of the row, narrows the list to one piece if asked, then compares by the
// row's match kind and last looks for moves that must be absent. Failures print the FEN or the
// list, since many rows share one test.
void checkList(const ListCase& c) {
  std::vector<std::string> list = c.gen == Gen::Moves ? movesOf(c.fen) : capsOf(c.fen);
  // Copied before the filter below, because the absent moves are looked up in the unfiltered list.
  std::vector<std::string> all = list;
  if (c.fromSquare) {
    std::string from = c.fromSquare;
    // The first two characters of a move text are its from square, so "g7h8q" and "g7h8n" both
    // stay for "g7".
    std::erase_if(list, [&](const std::string& m) { return m.substr(0, 2) != from; });
  }
  std::vector<std::string> expected = words(c.moves);
  switch (c.match) {
    case Match::Exact:
      EXPECT_EQ(join(list), join(expected)) << c.fen;
      break;
    // Each search starts behind the previous hit, so a move that occurs only earlier in the list
    // counts as missing. With "c4d3 c4c3 e4d3 e4e3", e4d3 has to come somewhere after c4c3.
    case Match::Subsequence: {
      auto it = list.begin();
      for (const auto& m : expected) {
        it = std::find(it, list.end(), m);
        // A failed ASSERT leaves checkList at once, so `it` is not advanced past the end; the
        // calling loop still goes on to its next row.
        ASSERT_TRUE(it != list.end()) << m << " missing or out of order in: " << join(list);
        // Steps past the hit; otherwise a move named twice in the row would be satisfied by one
        // entry.
        ++it;
      }
      break;
    }
    case Match::Contains:
      for (const auto& m : expected)
        EXPECT_TRUE(std::find(list.begin(), list.end(), m) != list.end()) << m << " missing in: " << join(list);
      break;
  }
  for (const auto& m : words(c.absent))
    EXPECT_TRUE(std::find(all.begin(), all.end(), m) == all.end()) << m << " listed in: " << join(all);
}

// Rows for generateMoves, mostly without check. Within a piece captures come first, then quiet
// moves by ascending target. That one rule explains both pawn orders: a2a3 (16) precedes a2a4 (24)
// for White, while a7a5 (32) precedes a7a6 (40) for Black. Castling is listed behind the moves of
// its rook, not with the king. In the en-passant rows the capture takes two pawns off the fifth
// rank at once, which is why K a5 and r h5 rule out e5d6, while a rook on h4 does not.
const ListCase kMoveCases[] = {
    {"start position: pawn moves by square, single push first, then knights", sfen, Gen::Moves, Match::Exact,
     "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 b1a3 b1c3 g1f3 g1h3"},
    {"black lists the double push before the single push",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", Gen::Moves, Match::Exact,
     "a7a5 a7a6 b7b5 b7b6 c7c5 c7c6 d7d5 d7d6 e7e5 e7e6 f7f5 f7f6 g7g5 g7g6 h7h5 h7h6 b8a6 b8c6 g8f6 g8h6"},
    {"en passant that opens the rank to the king is left out", "7k/8/8/K2pP2r/8/8/8/8 w - d6 0 1", Gen::Moves,
     Match::Exact, "a5a4 a5b4 a5b5 a5a6 a5b6 e5e6", "e5d6"},
    {"en passant with the rook off the rank", "7k/8/8/K2pP3/7r/8/8/8 w - d6 0 1", Gen::Moves, Match::Exact,
     "a5b5 a5a6 a5b6 e5d6 e5e6"},
    {"black en passant that opens the rank", "8/8/8/8/R1pPk3/8/8/K7 b - d3 0 1", Gen::Moves, Match::Contains, "c4c3",
     "c4d3"},
    {"black en passant from both sides", "4k3/8/8/8/2pPp3/8/8/4K3 b - d3 0 1", Gen::Moves, Match::Subsequence,
     "c4d3 c4c3 e4d3 e4e3"},
    {"a pawn pinned on a diagonal takes the pinner only", "7k/8/5b2/4P3/8/2K5/8/8 w - - 0 1", Gen::Moves, Match::Exact,
     "c3b2 c3c2 c3d2 c3b3 c3d3 c3b4 c3c4 c3d4 e5f6"},
    {"a pawn pinned on the file pushes only", "4r2k/8/8/4P3/8/8/8/4K3 w - - 0 1", Gen::Moves, Match::Exact, "e5e6", "",
     "e5"},
    {"a pawn pinned on the file keeps its double push", "4r2k/8/8/8/8/8/4P3/4K3 w - - 0 1", Gen::Moves, Match::Exact,
     "e2e3 e2e4", "", "e2"},
    {"a pawn pinned on the rank has no move", "7k/8/8/8/K2P3r/8/8/8 w - - 0 1", Gen::Moves, Match::Exact, "", "", "d4"},
    {"a pawn pinned on a diagonal takes en passant along the pin line", "7b/8/8/4Pp2/8/8/1K6/7k w - f6 0 1", Gen::Moves,
     Match::Exact, "e5f6", "", "e5"},
    {"a pawn pinned on a diagonal cannot take en passant off the line", "7b/8/8/3pP3/8/8/1K6/7k w - d6 0 1", Gen::Moves,
     Match::Exact, "", "", "e5"},
    {"a pawn pinned on the promotion rank takes the pinner with four promotions", "7b/6P1/8/8/8/8/8/K6k w - - 0 1",
     Gen::Moves, Match::Exact, "g7h8q g7h8n g7h8r g7h8b", "", "g7"},
    {"castling right after the moves of its rook", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", Gen::Moves, Match::Exact,
     "e1d1 e1f1 e1d2 e1e2 e1f2 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 e1c1 "
     "h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 e1g1"},
    {"black castling", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", Gen::Moves, Match::Exact,
     "e8d7 e8e7 e8f7 e8d8 e8f8 a8a1 a8a2 a8a3 a8a4 a8a5 a8a6 a8a7 a8b8 a8c8 a8d8 e8c8 "
     "h8h1 h8h2 h8h3 h8h4 h8h5 h8h6 h8h7 h8f8 h8g8 e8g8"},
    {"a bishop attacking f1 stops king-side castling", "4k3/8/b7/8/8/8/8/R3K2R w KQ - 0 1", Gen::Moves, Match::Contains,
     "e1c1", "e1g1 e1e2 e1f1"},
    {"an attack on b1 alone does not stop queen-side castling", "4k3/7b/8/8/8/8/8/R3K2R w KQ - 0 1", Gen::Moves,
     Match::Subsequence, "a1a8 e1c1 h1h7 h1h6 e1g1"},
    {"a knight between rook and king stops queen-side castling", "4k3/8/8/8/8/8/8/Rn2K2R w KQ - 0 1", Gen::Moves,
     Match::Exact,
     "e1d1 e1f1 e1e2 e1f2 a1b1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 e1g1",
     "e1c1"},
    {"no castling through an attacked d1", "3r2k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", Gen::Moves, Match::Contains, "e1g1",
     "e1c1"},
    {"no castling into an attacked c1", "2r3k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", Gen::Moves, Match::Contains, "e1g1",
     "e1c1"},
    {"no castling through an attacked f1", "5rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1", Gen::Moves, Match::Contains, "e1c1",
     "e1g1"},
    {"no castling into an attacked g1", "1k4r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", Gen::Moves, Match::Contains, "e1c1",
     "e1g1"},
    {"no castling out of check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", Gen::Moves, Match::Contains, "e1d1",
     "e1c1 e1g1"},
    {"no castling over an own piece", "4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", Gen::Moves, Match::Contains, "e1c1", "e1g1"},
    {"no castling without the right", "4k3/8/8/8/8/8/8/R3K2R w K - 0 1", Gen::Moves, Match::Contains, "e1g1", "e1c1"},
    {"black: no castling through an attacked f8", "r3k2r/8/8/8/8/8/8/5RK1 b kq - 0 1", Gen::Moves, Match::Contains,
     "e8c8", "e8g8"},
    {"promotions: captures first, each as queen, knight, rook, bishop", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", Gen::Moves,
     Match::Exact, "b7a8q b7a8n b7a8r b7a8b b7b8q b7b8n b7b8r b7b8b", "", "b7"},
    {"black promotions in ascending order of the target", "4k3/8/8/8/8/8/6p1/4KB1R b K - 0 1", Gen::Moves, Match::Exact,
     "g2f1q g2f1n g2f1r g2f1b g2h1q g2h1n g2h1r g2h1b g2g1q g2g1n g2g1r g2g1b", "", "g2"},
    {"the king keeps out of the enemy king's reach", "8/8/4k3/8/4K3/8/8/8 w - - 0 1", Gen::Moves, Match::Exact,
     "e4d3 e4e3 e4f3 e4d4 e4f4"},
    {"the king keeps out of a pawn's reach", "7k/8/8/3p4/8/4K3/8/8 w - - 0 1", Gen::Moves, Match::Exact,
     "e3d2 e3e2 e3f2 e3d3 e3f3 e3d4 e3f4"},
    {"the king keeps out of a knight's reach", "7k/8/8/2n5/8/4K3/8/8 w - - 0 1", Gen::Moves, Match::Exact,
     "e3d2 e3e2 e3f2 e3f3 e3d4 e3f4"},
    {"the king keeps off a rook's file", "3r3k/8/8/8/8/4K3/8/8 w - - 0 1", Gen::Moves, Match::Exact,
     "e3e2 e3f2 e3f3 e3e4 e3f4"},
    {"the king keeps off a bishop's diagonal", "7k/8/6b1/8/8/4K3/8/8 w - - 0 1", Gen::Moves, Match::Exact,
     "e3d2 e3e2 e3f2 e3f3 e3d4 e3f4"},
    {"the king takes an unprotected piece, captures first", "7k/8/8/8/8/8/3n4/4K3 w - - 0 1", Gen::Moves, Match::Exact,
     "e1d2 e1d1 e1e2 e1f2"},
    {"the king does not take a protected piece", "3r3k/8/8/8/8/8/3n4/4K3 w - - 0 1", Gen::Moves, Match::Exact,
     "e1d1 e1e2 e1f2"},
    {"a pinned rook moves along the pin line", "4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", Gen::Moves, Match::Exact,
     "e2e8 e2e3 e2e4 e2e5 e2e6 e2e7", "", "e2"},
    {"a bishop pinned on the rank has no move", "7k/8/8/8/8/8/8/q2BK3 w - - 0 1", Gen::Moves, Match::Exact, "", "",
     "d1"},
    {"a pinned bishop moves along the diagonal", "7k/8/8/8/7q/8/5B2/4K3 w - - 0 1", Gen::Moves, Match::Exact,
     "f2h4 f2g3", "", "f2"},
    {"a pinned queen moves along the diagonal", "7k/8/8/7b/8/8/4Q3/3K4 w - - 0 1", Gen::Moves, Match::Exact,
     "e2h5 e2f3 e2g4", "", "e2"},
    {"a pinned knight has no move", "4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", Gen::Moves, Match::Exact, "", "", "e2"},
    {"pieces in order: king, pawns, pinned pawns, knights, rooks, bishops, queens, pinned sliders",
     "k3r3/8/8/8/8/8/1PN1RB1Q/4K3 w - - 0 1", Gen::Moves, Match::Subsequence, "e1d1 b2b3 c2a1 f2a7 h2h8 e2e8 e2e3"},
    {"rooks come before bishops", "1n5k/8/7p/8/8/8/8/1RB1K3 w - - 0 1", Gen::Moves, Match::Subsequence,
     "b1b8 b1a1 b1b2 c1h6 c1b2"},
};

TEST(GenerateMoves, ListOrder) {
  for (const auto& c : kMoveCases) {
    // All rows run inside one test, so the trace is what names the failing row in the output.
    SCOPED_TRACE(c.what);
    checkList(c);
  }
}

// Rows with the side to move in check. The order is king moves, captures of the checker by from
// square, en passant, then interpositions by target square. Hence b6a8 stands before b7a8q (from
// 41 and 49), and c2c4 before d3d4 (targets 26 and 27), although the first is a double push. King
// captures still precede quiet king steps: e4d5 comes before e4d3. The last two rows call the
// capture generator, which has to give the full evasion list in check, quiet moves included.
const ListCase kEvasionCases[] = {
    {"double check: king moves only", "4r2k/8/8/8/8/3n4/8/4KB2 w - - 0 1", Gen::Moves, Match::Exact, "e1d1 e1d2",
     "f1d3"},
    {"no step back along the checking file; interposition with the rook", "4r2k/8/8/8/R7/8/4K3/8 w - - 0 1", Gen::Moves,
     Match::Exact, "e2d1 e2f1 e2d2 e2f2 e2d3 e2f3 a4e4", "e2e1 e2e3"},
    {"double push before single push, by interposition square", "7k/8/8/8/K6r/3P3P/2P5/8 w - - 0 1", Gen::Moves,
     Match::Exact, "a4a3 a4b3 a4a5 a4b5 c2c4 d3d4"},
    {"black interposes with a single and a double push", "8/5p2/4p3/R6k/8/8/8/K7 b - - 0 1", Gen::Moves, Match::Exact,
     "h5g4 h5h4 h5g6 h5h6 e6e5 f7f5"},
    {"a checking pawn taken en passant", "7k/8/8/2PpP3/1N2K3/8/8/8 w - d6 0 1", Gen::Moves, Match::Exact,
     "e4d5 e4d3 e4e3 e4f3 e4d4 e4f4 e4f5 b4d5 c5d6 e5d6"},
    {"a black pawn takes a checking pawn en passant", "8/8/8/3k4/1pP5/8/8/4K3 b - c3 0 1", Gen::Moves, Match::Exact,
     "d5c4 d5d4 d5e4 d5c5 d5e5 d5c6 d5d6 d5e6 b4c3"},
    {"interposition along the long diagonal", "k6K/1R6/8/8/8/8/8/b7 w - - 0 1", Gen::Moves, Match::Exact,
     "h8h7 h8g8 b7b2 b7g7"},
    {"a pinned knight does not take the checker", "7k/8/8/b7/8/5n2/3N4/4K3 w - - 0 1", Gen::Moves, Match::Exact,
     "e1d1 e1f1 e1e2 e1f2", "d2f3"},
    {"a pinned piece does not interpose", "7k/8/8/b7/8/2R5/8/r3K3 w - - 0 1", Gen::Moves, Match::Exact,
     "e1d2 e1e2 e1f2", "c3c1"},
    {"the king takes an unprotected checker", "7k/8/8/8/8/8/4q3/4K3 w - - 0 1", Gen::Moves, Match::Exact, "e1e2"},
    {"the king does not take a protected checker", "4r2k/8/8/8/8/8/4q3/4K3 w - - 0 1", Gen::Moves, Match::Exact, ""},
    {"captures of the checker by square, promotions included", "r6k/1P6/1N6/8/8/8/8/K7 w - - 0 1", Gen::Moves,
     Match::Exact, "a1b1 a1b2 b6a8 b7a8q b7a8n b7a8r b7a8b b6a4"},
    {"interposition by a promotion push", "r6K/3P4/8/8/8/8/8/k7 w - - 0 1", Gen::Moves, Match::Exact,
     "h8g7 h8h7 d7d8q d7d8n d7d8r d7d8b"},
    {"interposing pieces by square, then the pawn push", "4k3/8/8/8/q7/8/1P6/NB1KN3 w - - 0 1", Gen::Moves,
     Match::Exact, "d1c1 d1d2 d1e2 a1c2 b1c2 e1c2 a1b3 b2b3"},
    {"in check the capture generator lists every evasion", "7k/8/8/2PpP3/1N2K3/8/8/8 w - d6 0 1", Gen::Caps,
     Match::Exact, "e4d5 e4d3 e4e3 e4f3 e4d4 e4f4 e4f5 b4d5 c5d6 e5d6"},
    {"in check the capture generator lists quiet interpositions", "7k/8/8/8/K6r/3P3P/2P5/8 w - - 0 1", Gen::Caps,
     Match::Exact, "a4a3 a4b3 a4a5 a4b5 c2c4 d3d4"},
};

TEST(CheckEvasions, ListOrder) {
  for (const auto& c : kEvasionCases) {
    // Names the row, since a failure inside checkList reports a line shared by all rows.
    SCOPED_TRACE(c.what);
    checkList(c);
  }
}

// Rows for generateCaptures without check: captures plus promotions to a queen, so b7b8q is listed
// although it takes nothing, and b7a8n is left out although it takes a rook. Bishops stand before
// rooks here, the reverse of generateMoves. The last row runs generateMoves on the position of the
// row before it to pin down that difference: a3d6 h1h6 in one list, h1h6 a3d6 in the other.
const ListCase kCaptureCases[] = {
    {"promotion: the capture and the push, both to a queen", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", Gen::Caps,
     Match::Exact, "b7a8q b7b8q"},
    {"the start position has no captures", sfen, Gen::Caps, Match::Exact, ""},
    {"a pawn with nothing to take gives nothing", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", Gen::Caps, Match::Exact, ""},
    {"the king takes unprotected pieces only", "7k/8/3p4/4p3/4K3/3n4/8/8 w - - 0 1", Gen::Caps, Match::Exact, "e4d3"},
    {"a pawn pinned on the file next to its pinner gives nothing", "4r2k/4P3/8/8/8/8/8/4K3 w - - 0 1", Gen::Caps,
     Match::Exact, ""},
    {"en passant is a capture", "7k/8/8/K2pP3/7r/8/8/8 w - d6 0 1", Gen::Caps, Match::Exact, "e5d6"},
    {"en passant that opens the rank is left out", "7k/8/8/K2pP2r/8/8/8/8 w - d6 0 1", Gen::Caps, Match::Exact, ""},
    {"a pinned pawn takes its pinner with a queen promotion", "7b/6P1/8/8/8/8/8/K6k w - - 0 1", Gen::Caps, Match::Exact,
     "g7h8q"},
    {"bishops come before rooks", "1n5k/8/7p/8/8/8/8/1RB1K3 w - - 0 1", Gen::Caps, Match::Exact, "c1h6 b1b8"},
    {"order: king, pawns, pinned pawns, knights, bishops, rooks, queens, pinned sliders",
     "r6k/1P2r3/3p3p/1p6/Q3R3/B1N3b1/3n1P2/4K2R w - - 0 1", Gen::Caps, Match::Exact,
     "e1d2 b7a8q b7b8q f2g3 c3b5 a3d6 h1h6 a4b5 a4a8 e4e7"},
    {"the same position in generateMoves order: rooks before bishops",
     "r6k/1P2r3/3p3p/1p6/Q3R3/B1N3b1/3n1P2/4K2R w - - 0 1", Gen::Moves, Match::Subsequence,
     "e1d2 b7a8q b7b8b f2g3 c3b5 h1h6 a3d6 a4b5 a4a8 e4e7"},
};

TEST(GenerateCaps, ListOrder) {
  for (const auto& c : kCaptureCases) {
    SCOPED_TRACE(c.what);
    checkList(c);
  }
}

struct CapCodeCase {
  const char* fen;
  const char* move;
  // Expected value of captured(): 1 pawn, 2 knight, 5 bishop, 6 rook, 7 queen, 4 for a pawn taken
  // en passant and 0 for no capture. The separate 4 is what tells e5d6 onto an empty square from a
  // quiet move.
  int cap;
};

TEST(MoveGen, CapturedCodes) {
  const CapCodeCase cases[] = {
      {"7k/8/8/K2pP3/7r/8/8/8 w - d6 0 1", "e5d6", 4},    {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 6},
      {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8b", 6},   {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", 0},
      {"7k/8/8/2PpP3/1N2K3/8/8/8 w - d6 0 1", "c5d6", 4}, {"7k/8/8/2PpP3/1N2K3/8/8/8 w - d6 0 1", "b4d5", 1},
      {"7b/8/8/4Pp2/8/8/1K6/7k w - f6 0 1", "e5f6", 4},   {"7k/8/3p4/4p3/4K3/3n4/8/8 w - - 0 1", "e4d3", 2},
      {"1n5k/8/7p/8/8/8/8/1RB1K3 w - - 0 1", "b1b8", 2},  {"4k3/8/8/8/8/8/6p1/4KB1R b K - 0 1", "g2f1r", 5},
      {"4k3/8/8/8/2q5/8/8/Q3K3 w - - 0 1", "a1c3", 0},    {"4k3/8/8/8/8/8/3q4/Q3K3 w - - 0 1", "e1d2", 7},
  };
  for (const auto& c : cases) {
    // Called for its side effects: it sets up the position and fills the list of ply 0, which
    // findMove searches next. The returned texts are not needed.
    movesOf(c.fen);
    Move m = findMove(c.move);
    // Ends the whole test when the move is not listed, because captured() of the empty move would
    // say nothing about the row.
    ASSERT_NE(m, kNoMove) << c.fen << ' ' << c.move;
    EXPECT_EQ(m.captured(), c.cap) << c.fen << ' ' << c.move;
  }
}

// legalPvMove takes a side and an index into the first row of pvTable and returns the stored move
// if that side can play it in the current position, otherwise kNoMove. The position stays the
// start position throughout; asking for index 1 does not play the move at index 0 first.
TEST(MoveGen, LegalPvMove) {
  ASSERT_TRUE(game.setUp(sfen));
  // The first argument is the set of checking pieces; it can be a plain 0 because nobody is in
  // check at the start.
  game.position.generateMoves(0, WHITE, plyList(0));
  Move e2e4 = findMove("e2e4");
  ASSERT_NE(e2e4, kNoMove);
  mainWorker().pvTable[0][0] = kNoMove;
  EXPECT_EQ(game.legalPvMove(WHITE, 0), kNoMove);
  mainWorker().pvTable[0][0] = e2e4;
  EXPECT_EQ(game.legalPvMove(WHITE, 0), e2e4);
  EXPECT_EQ(game.legalPvMove(BLACK, 0), kNoMove);  // not a black move
  // Built by hand, since no generator would list a pawn going from e2 to e5. It has the right
  // piece and colour, so it must be turned down for its squares.
  mainWorker().pvTable[0][1] = Move(sq("e2"), sq("e5"), PAWN, WHITE);
  EXPECT_EQ(game.legalPvMove(WHITE, 1), kNoMove);
  // Also built by hand: the list of ply 0 holds White's moves, so findMove could not supply it.
  // Black can play it in the start position, so index 1 must return it unchanged.
  mainWorker().pvTable[0][1] = Move(sq("e7"), sq("e5"), PAWN, BLACK);
  EXPECT_EQ(game.legalPvMove(BLACK, 1), mainWorker().pvTable[0][1]);
  // The table belongs to the shared worker; the entries are emptied so that no later test finds
  // these moves in it.
  mainWorker().pvTable[0][0] = mainWorker().pvTable[0][1] = kNoMove;
}

// ---- the order of every list over random games, checked against the layout rules ----

using Key = std::array<int, 6>;

// Rank of a promotion among moves with the same squares: queen, knight, rook, bishop. A move
// without promotion also gets 0, which cannot clash with a queen, because moves of one pawn
// between the same two squares are either all promotions or none.
int promoRank(Move m) {
  switch (m.promotion()) {
    case QUEEN:
      return 0;
    case KNIGHT:
      return 1;
    case ROOK:
      return 2;
    case BISHOP:
      return 3;
    default:
      return 0;
  }
}

// A king step changes the file by at most one, so a difference of two means castling: e1 to g1 is
// file 4 to file 6.
bool isCastling(Move m) { return m.piece() == KING && std::abs((m.from() & 7) - (m.to() & 7)) == 2; }

// Maps the king's target to the rook's starting square: g1 (6) to h1 (7), c1 (2) to a1 (0), g8
// (62) to h8 (63). The default stands for c8, so the function is meaningful for castling moves
// only.
int castlingRook(Move m) {
  switch (m.to()) {
    case 6:
      return 7;
    case 2:
      return 0;
    case 62:
      return 63;
    default:
      return 56;
  }
}

// Position of a move in the layout of generateMoves (caps: of generateCaptures), side not in check.
Key layoutKey(Move m, Bitboard pinned, bool caps) {
  int from = m.from(), piece = m.piece();
  bool isPinned = (pinned >> from) & 1;
  // Captures get 0 and thus sort before quiet moves of the same piece. A promotion push counts as
  // quiet here.
  int phase = m.captured() ? 0 : 1;
  int group;
  // Castling borrows the group and square of its rook and takes phase 2, behind captures (0) and
  // quiet moves (1). So e1g1 becomes {5, 7, 2, 0, 0, 0} and follows h1h8 with {5, 7, 1, 63, 0, 0}.
  // It has no place in a capture list; 99 puts it behind all other groups there.
  if (isCastling(m)) return {caps ? 99 : 5, castlingRook(m), 2, 0, 0, 0};
  if (piece == KING)
    group = 1;
  else if (piece == PAWN)
    group = isPinned ? 3 : 2;
  else if (piece == KNIGHT)
    group = 4;
  else if (isPinned)
    group = 8;
  else if (piece == ROOK)
    group = caps ? 6 : 5;
  else if (piece == BISHOP)
    group = caps ? 5 : 6;
  else
    group = 7;
  // std::array compares element by element, so the fields stand in order of weight. For a white
  // pawn on b7, b7a8q gives {2, 49, 0, 56, 0, 0} and b7b8q gives {2, 49, 1, 57, 0, 0}: the capture
  // comes first through the third field, before targets are compared.
  return {group, from, phase, m.to(), promoRank(m), 0};
}

// Position of a move in the layout of generateCheckEsc.
Key evasionKey(Move m, Bitboard checkers) {
  int from = m.from(), to = m.to(), piece = m.piece();
  // Must be tested first: a king that takes the checker also lands on its square but belongs to
  // the king moves, not to the captures of group 1.
  if (piece == KING) return {0, m.captured() ? 0 : 1, to, 0, 0, 0};
  // Looking at one checker is enough, since layoutFault has already turned away other pieces'
  // moves in a double check.
  if (to == getLowestBit(checkers)) return {1, from, promoRank(m), 0, 0, 0};
  // En passant lands beside the pawn it removes, as c5d6 does when it takes the checker on d5, so
  // the comparison with the checker's square above does not catch it.
  if (m.captured() == ENP) return {2, from, 0, 0, 0, 0};
  // At one target square pieces come first, then a single push, then a double push, which is known
  // by its distance of 16. With a1b3 and b2b3 both blocking on b3, the knight has kind 0 and the
  // pawn kind 1.
  int kind = piece != PAWN ? 0 : std::abs(to - from) == 16 ? 2 : 1;
  // The target leads the key, before kind and from square: c2c4 is {3, 26, 2, 10, 0, 0} and d3d4
  // is {3, 27, 1, 19, 0, 0}, so the double push stands first here.
  return {3, to, kind, from, promoRank(m), 0};
}

std::string listString(const std::vector<Move>& v) {
  std::string out;
  for (Move m : v) out += moveText(m) + ' ';
  return out;
}

// Checks the list of ply for side against the layout; returns a fault description or "".
std::string layoutFault(const std::vector<Move>& list, int side, bool caps) {
  Bitboard checkers = game.position.checkersOf(side);
  // Pins matter for layoutKey alone; the evasion layout does not group by them.
  Bitboard pinned = game.position.pinnedPieces(game.position.kingSquare[side], side ^ 1);
  std::vector<Key> keys;
  for (Move m : list) {
    if (m.side() != side) return "wrong colour bit in " + moveText(m);
    if (!m.wellFormed()) return "bits above the move word set in " + moveText(m);
    int p = game.position.pieceOn(m.from());
    if (m.piece() != p) return "wrong piece code in " + moveText(m);
    int victim = game.position.pieceOn(m.to());
    // An enPassant of 0 means there is none, but 0 is also a1, where a black pawn can promote; the
    // last test keeps the two apart.
    bool ep = m.piece() == PAWN && m.to() == game.position.enPassant && game.position.enPassant;
    // The board can report ENP on the en-passant square. Only a pawn arriving there captures
    // something; another piece just moves to an empty square, so its code must be 0.
    int expectedCap = victim == ENP ? (ep ? ENP : 0) : victim;
    if (m.captured() != expectedCap) return "wrong captured code in " + moveText(m);
    if (checkers && bitcnt(checkers) > 1 && m.piece() != KING) return "double check, not a king move: " + moveText(m);
    // The state of check selects the layout for the whole list, whichever generator wrote it.
    keys.push_back(checkers ? evasionKey(m, checkers) : layoutKey(m, pinned, caps));
  }
  // The comparison is strict, so a move listed twice fails as well. Lists with no move or one move
  // pass without a comparison.
  for (std::size_t i = 1; i < keys.size(); i++)
    if (!(keys[i - 1] < keys[i])) return "out of order at " + moveText(list[i]) + " in " + listString(list);
  return "";
}

// What generateCaptures keeps of the full list when the side is not in check.
bool isQuiescenceMove(Move m) { return m.promotion() == QUEEN || (m.captured() && !m.promotion()); }

// Plays 12 random games of up to 80 plies from each start. At each position the full list is
// checked against the layout, the capture list against the full list and the move count against
// its size; then each move that gives check is made to test the replies too. The starts bring in
// castling, en passant, promotions and many pawns.
TEST(MoveGen, RandomGamesFollowTheLayout) {
  const char* starts[] = {sfen,
                          kKiwipete,
                          kPerft3,
                          kPerft4,
                          kPerft5,
                          kPerft6,
                          "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1",
                          "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 b - - 0 1",
                          "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
                          "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"};
  int lists = 0, evasions = 0;
  for (int si = 0; si < static_cast<int>(std::size(starts)); si++) {
    for (std::uint32_t walk = 0; walk < 12; walk++) {
      // The seed differs for each pair of start and walk (walk stays below 100) but is fixed, so a
      // failure can be repeated. An ASSERT in the visitor leaves just the visitor, not the test.
      randomWalk(starts[si], 7000 + 100 * si + walk, 80, [&](int side, int) {
        Snapshot before = Snapshot::take();
        // randomWalk has filled the list of ply 0 for this side just before the call. It is copied
        // here because the loop below still needs it.
        std::vector<Move> moves = listMoves(0);
        ASSERT_EQ(layoutFault(moves, side, false), "") << fenOf(side);
        // The lists of plies 1 to 3 hold the other results: captures here, the replies in 2 and
        // the replies' captures in 3.
        game.position.generateCaptures(game.position.checkersOf(side), side, plyList(1));
        std::vector<Move> caps = listMoves(1);
        // perft's count of the last ply agrees with the list.
        ASSERT_EQ(game.position.countMoves(game.position.checkersOf(side), side), static_cast<int>(moves.size()))
            << fenOf(side);
        ASSERT_EQ(Snapshot::take(), before) << "a generator changed the position";
        if (game.position.checkersOf(side)) {
          // Compared unsorted: in check both generators must agree in order as well as in content.
          ASSERT_EQ(caps, moves) << fenOf(side);
          evasions++;
        } else {
          // Has to come before the sort below, which destroys the order being checked.
          ASSERT_EQ(layoutFault(caps, side, true), "") << fenOf(side);
          std::vector<Move> kept;
          for (Move m : moves)
            if (isQuiescenceMove(m)) kept.push_back(m);
          // Both sides are sorted because the two layouts differ, with bishops and rooks changing
          // places; what remains is a comparison of content.
          std::sort(kept.begin(), kept.end());
          std::sort(caps.begin(), caps.end());
          ASSERT_EQ(caps, kept) << fenOf(side);
        }
        lists++;
        // The replies to every move that gives check are evasion lists.
        for (Move m : moves) {
          game.position.makeMove(m, side);
          if (game.position.checkersOf(side ^ 1)) {
            // sideToMove is switched by hand around makeMove in these tests. It has to match the
            // side that replies while its lists are generated and its FEN is printed.
            game.position.sideToMove = side ^ 1;
            game.position.generateMoves(game.position.checkersOf(side ^ 1), side ^ 1, plyList(2));
            std::vector<Move> replies = listMoves(2);
            ASSERT_EQ(game.position.countMoves(game.position.checkersOf(side ^ 1), side ^ 1),
                      static_cast<int>(replies.size()))
                << fenOf(side ^ 1);
            ASSERT_EQ(layoutFault(replies, side ^ 1, false), "") << fenOf(side ^ 1);
            game.position.generateCaptures(game.position.checkersOf(side ^ 1), side ^ 1, plyList(3));
            ASSERT_EQ(listMoves(3), replies) << fenOf(side ^ 1);
            // Put back before the move is taken back, so the next move of the loop starts from the
            // same state.
            game.position.sideToMove = side;
            evasions++;
          }
          game.position.unmakeMove(m, side);
        }
      });
    }
  }
  // Guards against a test that passes because the walks broke off early. The ten starts allow at
  // most 10 * 12 * 80 = 9600 lists.
  EXPECT_GT(lists, 5000);
  EXPECT_GT(evasions, 2000);
}

}  // namespace
