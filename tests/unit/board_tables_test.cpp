// Bit utilities and the precomputed tables built by initEngine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "board/bitboard.h"
#include "board_testutil.h"

using namespace quandrel;
using namespace quandrel::testutil;

namespace {

// Independent reference for the sliding sets: walks a line square by square.
const int kLineSteps[4] = {1, 8, 9, 7};

// Accepts a step that stays on the board and moves at most one file. From h1 (7) a step of 1 gives
// a2 (8), a file change of -7, so a line cannot run round the edge.
bool stepOk(int from, int to) {
  if (to < 0 || to > 63) return false;
  int df = (to & 7) - (from & 7);
  return df >= -1 && df <= 1;
}

// The attacked squares (kind 0) or the second blockers (kind 1) of a slider on s.
Bitboard walkLine(int section, int s, Bitboard occ, int kind) {
  Bitboard out = 0;
  // Walks away from s in both directions, and s itself is neither tested nor added.
  for (int d : {kLineSteps[section], -kLineSteps[section]}) {
    // Counted anew for each direction, so a blocker on one side does not affect the other.
    int seen = 0;
    // prev trails one step behind t, because stepOk judges single steps. It also runs before the
    // shifts below, which need t within 0 to 63.
    for (int t = s + d, prev = s; stepOk(prev, t); prev = t, t += d) {
      bool occupied = (occ >> t) & 1;
      // Added before the stop is tested, so the first blocker belongs to the attacked squares.
      if (kind == 0) out |= 1ULL << t;
      // Attacks end at the first occupied square and x-rays at the second. From d4 with a4 and b4
      // occupied, kind 0 gives c4 and b4 on that side and kind 1 gives a4.
      if (occupied && ++seen == (kind == 0 ? 1 : 2)) {
        if (kind == 1) out |= 1ULL << t;
        break;
      }
    }
  }
  return out;
}

// All squares of the line through s, s included.
Bitboard lineThrough(int section, int s) { return walkLine(section, s, 0, 0) | (1ULL << s); }

// The squares of the line that the occupancy index leaves out: files a and h for ranks
// and diagonals, ranks 1 and 8 for files.
Bitboard outerSquares(int section, int s) {
  // The first mask is ranks 1 and 8, the second files a and h. Diagonals use the second, so a
  // diagonal that ends on b1 keeps that square in the index.
  Bitboard edge = section == FileAttacks ? 0xFF000000000000FFULL : 0x8181818181818181ULL;
  return lineThrough(section, s) & edge;
}

// The single bits 16, 31, 47, 48 and 63 lie at the ends of 16-bit quarters, where a search that
// works quarter by quarter could slip. An empty set gives -1.
TEST(BitUtilities, LowestBitAndCountExamples) {
  EXPECT_EQ(getLowestBit(0), -1);
  EXPECT_EQ(getLowestBit(1ULL << 63), 63);
  EXPECT_EQ(getLowestBit(0x10000), 16);
  EXPECT_EQ(getLowestBit(0x8000000000000001ULL), 0);
  EXPECT_EQ(getLowestBit(0xFFFF000000000000ULL), 48);
  EXPECT_EQ(getLowestBit(0x0000800000000000ULL), 47);
  EXPECT_EQ(getLowestBit(0x80000000ULL), 31);
  EXPECT_EQ(bitcnt(~0ULL), 64);
  EXPECT_EQ(bitcnt(0), 0);
  // One bit in each 16-bit quarter, so a count that leaves out a quarter gives 3.
  EXPECT_EQ(bitcnt(0x8000000100010001ULL), 4);
  EXPECT_EQ(_slow_lsb(0), -1);
  EXPECT_EQ(_bitcnt(~0ULL), 64);
}

TEST(BitUtilities, SixteenBitTables) {
  // The entry for zero has all eight bits set when read as an unsigned byte, yet has to compare
  // equal to -1 as it stands, so the element type has to be signed.
  EXPECT_EQ(static_cast<std::uint8_t>(LSB[0]), 0xFF);
  EXPECT_EQ(LSB[0], -1);
  EXPECT_EQ(LSB[0x8000], 15);
  EXPECT_EQ(BITC[0xFFFF], 16);
  EXPECT_EQ(BITC[0], 0);
  // Starts at 1 because __builtin_ctz is undefined for 0; the entries for zero are checked above.
  for (int v = 1; v < 65536; v++) {
    ASSERT_EQ(LSB[v], __builtin_ctz(v)) << v;
    ASSERT_EQ(BITC[v], __builtin_popcount(v)) << v;
  }
}

TEST(BitUtilities, FunctionsAgreeOnRandomSets) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; i++) {
    // Each AND halves the density: even rounds have about 16 bits set and odd ones about 8, so low
    // bits are often clear and the search has to go further up.
    Bitboard b = rng() & rng() & (i & 1 ? rng() : ~0ULL);
    // __builtin_ctzll is undefined for 0, so the empty set gets its -1 here.
    int lowest = b ? __builtin_ctzll(b) : -1;
    ASSERT_EQ(getLowestBit(b), lowest);
    ASSERT_EQ(_slow_lsb(b), lowest);
    ASSERT_EQ(bitcnt(b), __builtin_popcountll(b));
    ASSERT_EQ(_bitcnt(b), __builtin_popcountll(b));
  }
}

// popLsb returns the square and clears it in its argument, which is how loops over a set move on
// and end at zero.
TEST(BitUtilities, PopLsbTakesTheLowestSquare) {
  Bitboard b = squares("c3 a7");
  EXPECT_EQ(popLsb(b), 18);
  EXPECT_EQ(b, squares("a7"));
  EXPECT_EQ(popLsb(b), sq("a7"));
  EXPECT_EQ(b, 0u);
}

TEST(BitUtilities, SingleSquareMasks) {
  for (int s = 0; s < 64; s++) EXPECT_EQ(BIT[s], 1ULL << s);
}

// A diagonal has at most one square on each file, so OR-ing the eight ranks together loses nothing
// and leaves one bit per file. Files a and h are dropped, which leaves six bits.
TEST(BitUtilities, KeyDiagOrsTheBytesAndKeepsBitsOneToSix) {
  EXPECT_EQ(keyDiag(0), 0);
  EXPECT_EQ(keyDiag(0xFFULL << 56), 0x7E);
  EXPECT_EQ(keyDiag(0x0100000000000080ULL), 0);  // bits 0 and 7 of any byte are dropped
  // The set bytes are 0x02, 0x04 and 0x08, and together they give 0x0E.
  EXPECT_EQ(keyDiag(0x0002000400000008ULL), 0x0E);
}

struct OccupancyIndexCase {
  const char* what;
  // The four key functions share this signature, so one table can cover them all.
  int (*key)(Bitboard, int);
  const char* slider;
  const char* pieces;
  int expected;
};

// The slider's own square is occupied only if the row lists it among the pieces.
void checkOccupancyIndexExample(const OccupancyIndexCase& c) {
  EXPECT_EQ(c.key(squares(c.pieces), sq(c.slider)), c.expected) << c.what;
}

// Rank and diagonal keys use the file as the bit number: b4 and f4 give 2 + 32 = 34. The file key
// has an order of its own, with ranks 5, 3, 7, 2, 6 and 4 on bits 1 to 6, so e3 and e6 give 4 + 32
// = 36. Code that builds or reads the file tables has to use the same order.
const OccupancyIndexCase kOccupancyIndexCases[] = {
    OccupancyIndexCase{"rook d4, pieces b4 f4 h4: h4 is dropped", key000, "d4", "b4 f4 h4", 34},
    OccupancyIndexCase{"rank key ignores the other ranks", key000, "d4", "b4 f4 h4 d5 a1 e8", 34},
    OccupancyIndexCase{"rank key keeps files b to g", key000, "a8", "a8 b8 c8 d8 e8 f8 g8 h8", 0x7E},
    OccupancyIndexCase{"rook e1, pieces e3 e6", key090, "e1", "e3 e6", 36},
    OccupancyIndexCase{"file key: rank 5 is bit 1", key090, "c4", "c5", 2},
    OccupancyIndexCase{"file key: rank 3 is bit 2", key090, "c4", "c3", 4},
    OccupancyIndexCase{"file key: rank 7 is bit 3", key090, "h1", "h7", 8},
    OccupancyIndexCase{"file key: rank 2 is bit 4", key090, "a8", "a2", 16},
    OccupancyIndexCase{"file key: rank 6 is bit 5", key090, "g2", "g6", 32},
    OccupancyIndexCase{"file key: rank 4 is bit 6", key090, "b2", "b4", 64},
    OccupancyIndexCase{"file key: ranks 1 and 8 never count", key090, "d4", "d1 d8 c2 e7", 0},
    OccupancyIndexCase{"45-degree key: bit f is the square on file f", key045, "a1", "c3 g7 h8", 0x44},
    OccupancyIndexCase{"45-degree key ignores other lines", key045, "d4", "b2 c4 d5 e3", 0x02},
    OccupancyIndexCase{"135-degree key", key135, "h1", "a8 b7 f3", 0x22},
    OccupancyIndexCase{"135-degree key ignores other lines", key135, "e4", "d5 c4 e5 f4", 0x08}};

TEST(OccupancyIndex, Example) {
  for (const auto& c : kOccupancyIndexCases) {
    SCOPED_TRACE(c.what);
    checkOccupancyIndexExample(c);
  }
}

// The masks include the square itself, so a corner such as h1, which has no neighbour on its
// 45-degree line, still gives one square.
TEST(AttackTables, DiagonalMasks) {
  EXPECT_EQ(bmask45[sq("a1")], squares("a1 b2 c3 d4 e5 f6 g7 h8"));
  EXPECT_EQ(bmask45[sq("e4")], squares("b1 c2 d3 e4 f5 g6 h7"));
  EXPECT_EQ(bmask45[sq("h1")], squares("h1"));
  EXPECT_EQ(bmask135[sq("a1")], squares("a1"));
  EXPECT_EQ(bmask135[sq("h1")], squares("h1 g2 f3 e4 d5 c6 b7 a8"));
  EXPECT_EQ(bmask135[sq("e4")], squares("h1 g2 f3 e4 d5 c6 b7 a8"));
  EXPECT_EQ(bmask135[sq("c1")], squares("c1 b2 a3"));
}

struct RayCase {
  const char* what;
  // Values below 4 choose an attack lookup; the x-ray sections follow, each 4 above its attack
  // section.
  int section;
  const char* slider;
  const char* pieces;
  const char* expected;
};

void checkRayLookupExample(const RayCase& c) {
  Bitboard occ = squares(c.pieces);
  Bitboard got = c.section < 4 ? rayAttacks(c.section, sq(c.slider), occ) : rayXray(c.section - 4, sq(c.slider), occ);
  // Compared as text so that a failure prints square names and not two large numbers.
  EXPECT_EQ(squaresText(got), squaresText(squares(c.expected))) << c.what;
}

// X-ray lookups treat the line's outer squares as occupied, since the index does not hold them.
// With d4, b4 and f4 the result is a4 and h4 although both are empty. From b4 with c4 and g4, a4
// is the first blocker on its side, so only g4 is found.
const RayCase kRayLookupCases[] = {
    RayCase{"rank attacks of a1 on an empty board", RankAttacks, "a1", "", "b1 c1 d1 e1 f1 g1 h1"},
    RayCase{"file attacks of a1 on an empty board", FileAttacks, "a1", "", "a2 a3 a4 a5 a6 a7 a8"},
    RayCase{"45-degree attacks of a1", DiagonalAttacks, "a1", "", "b2 c3 d4 e5 f6 g7 h8"},
    RayCase{"135-degree attacks of a1 are empty", AntiDiagonalAttacks, "a1", "", ""},
    RayCase{"135-degree attacks of a1 with pieces", AntiDiagonalAttacks, "a1", "b2 a2 b1 h8", ""},
    RayCase{"rook d4, pieces b4 f4: rank", RankAttacks, "d4", "b4 f4", "b4 c4 e4 f4"},
    RayCase{"rook d4, pieces b4 f4: rank x-ray", RankXray, "d4", "b4 f4", "a4 h4"},
    RayCase{"rank x-ray with a4 and h4 occupied", RankXray, "d4", "a4 b4 f4 h4", "a4 h4"},
    RayCase{"rank x-ray skips empty squares", RankXray, "b4", "c4 g4", "g4"},
    RayCase{"file attacks stop at the first piece", FileAttacks, "e4", "e2 e6 e7", "e2 e3 e5 e6"},
    RayCase{"file x-ray", FileXray, "e4", "e2 e6 e7", "e1 e7"},
    RayCase{"45-degree attacks of e4", DiagonalAttacks, "e4", "c2 g6", "c2 d3 f5 g6"},
    RayCase{"135-degree attacks of e4", AntiDiagonalAttacks, "e4", "g2 c6", "g2 f3 d5 c6"},
    RayCase{"45-degree x-ray: h7 counts as occupied", DiagonalXray, "e4", "d3 c2 f5", "c2 h7"},
    RayCase{"135-degree x-ray", AntiDiagonalXray, "e4", "f3 d5 b7", "h1 b7"}};

TEST(RayLookup, Example) {
  for (const auto& c : kRayLookupCases) {
    SCOPED_TRACE(c.what);
    checkRayLookupExample(c);
  }
}

// Every lookup against the reference walk, for all squares and many occupancies, with
// the square itself and the line's outer squares switched on and off.
TEST(AttackTables, LookupsMatchAReferenceWalk) {
  std::mt19937_64 rng(20240601);
  for (int section = 0; section < 4; section++) {
    for (int s = 0; s < 64; s++) {
      // The slider's square is taken out because one of the variants below switches it separately.
      Bitboard outer = outerSquares(section, s) & ~(1ULL << s);
      for (int i = 0; i < 96; i++) {
        Bitboard occ = rng();
        // One round in three keeps half of the squares occupied, the others about a quarter and an
        // eighth, so both short and long rays occur.
        if (i % 3 == 1) occ &= rng();
        if (i % 3 == 2) occ &= rng() & rng();
        Bitboard expected = walkLine(section, s, occ, 0);
        // Outer squares are first removed and then all set for the x-ray reference, as the tables
        // count them occupied whatever the board says. The attack reference can use occ unchanged:
        // the ray ends on an outer square whether or not a piece stands there.
        Bitboard inner = occ & ~outer;
        Bitboard expectedXray = walkLine(section, s, inner | outer, 1);
        // All five differ from occ only in squares the index ignores, so each has to give the same
        // two answers.
        const Bitboard variants[] = {occ, occ ^ (1ULL << s), occ ^ outer, occ | outer, occ & ~outer};
        for (Bitboard variant : variants) {
          ASSERT_EQ(rayAttacks(section, s, variant), expected) << "section " << section << " square " << s;
          ASSERT_EQ(rayXray(section, s, variant), expectedXray) << "section " << section << " square " << s;
        }
      }
    }
  }
}

// A rook joins sections 0 and 1, a bishop the two diagonals, and a queen all four.
TEST(AttackTables, PieceAttacksAreUnionsOfLines) {
  std::mt19937_64 rng(77);
  for (int i = 0; i < 2000; i++) {
    int s = static_cast<int>(rng() & 63);
    Bitboard occ = rng() & rng();
    Bitboard r = walkLine(0, s, occ, 0) | walkLine(1, s, occ, 0);
    Bitboard b = walkLine(2, s, occ, 0) | walkLine(3, s, occ, 0);
    ASSERT_EQ(rookAttacks(s, occ), r);
    ASSERT_EQ(bishopAttacks(s, occ), b);
    ASSERT_EQ(queenAttacks(s, occ), r | b);
  }
}

TEST(AttackTables, BoardLookupsReadTheColourBoards) {
  // Other tests use the same global position, so its colour boards are put back at the end.
  Bitboard saved[2] = {game.position.colors[0], game.position.colors[1]};
  game.position.colors[0] = squares("d4 b4");
  game.position.colors[1] = squares("f4 d7 f6");
  int d4 = sq("d4");
  // Only the colour boards were changed, so this shows that occupancy comes from them and not from
  // the boards by piece.
  Bitboard occ = game.position.occupied();
  EXPECT_EQ(rankAtt(d4, occ), squares("b4 c4 e4 f4"));
  EXPECT_EQ(fileAtt(d4, occ), squares("d1 d2 d3 d5 d6 d7"));
  EXPECT_EQ(diag45Att(d4, occ), squares("a1 b2 c3 e5 f6"));
  EXPECT_EQ(diag135Att(d4, occ), squares("g1 f2 e3 c5 b6 a7"));
  EXPECT_EQ(rayXray(RankAttacks, d4, occ), squares("a4 h4"));
  // d7 is the first piece above d4, and d8 counts as the second although it is empty.
  EXPECT_EQ(rayXray(FileAttacks, d4, occ), squares("d8"));
  EXPECT_EQ(rayXray(DiagonalAttacks, d4, occ), squares("h8"));
  EXPECT_EQ(rayXray(AntiDiagonalAttacks, d4, occ), 0u);
  game.position.colors[0] = saved[0];
  game.position.colors[1] = saved[1];
}

// These kinds differ from those of walkLine: 0 and 1 give the empty squares before the first
// blocker, 2 the first blockers and 3 the second ones.
TEST(RayScans, KindsOfOneScan) {
  int d4 = sq("d4");
  Bitboard occ = squares("b4 a4 f4 h4");
  EXPECT_EQ(_rook0(d4, occ, 0), squares("c4 e4"));
  EXPECT_EQ(_rook0(d4, occ, 1), squares("c4 e4"));
  EXPECT_EQ(_rook0(d4, occ, 2), squares("b4 f4"));
  // The scan reads the real occupancy, so a4 and h4 are found because they are set, not because
  // they are outer squares.
  EXPECT_EQ(_rook0(d4, occ, 3), squares("a4 h4"));
  EXPECT_EQ(_rook0(sq("h4"), 0, 0), squares("a4 b4 c4 d4 e4 f4 g4"));
  EXPECT_EQ(_rook90(sq("e1"), squares("e3 e6"), 2), squares("e3"));
  EXPECT_EQ(_rook90(sq("e1"), squares("e3 e6"), 3), squares("e6"));
  EXPECT_EQ(_bishop45(sq("h1"), 0, 0), 0u);
  EXPECT_EQ(_bishop135(sq("h1"), 0, 0), squares("g2 f3 e4 d5 c6 b7 a8"));
  EXPECT_EQ(_bishop135(sq("a8"), squares("d5 f3"), 3), squares("f3"));
}

// The second argument says, bit by bit from the lowest square, which of the first squares of the
// line to keep; the first argument says how many it governs. A count of 0 or below leaves the line
// as it is.
TEST(RayScans, OccupancySubsets) {
  Bitboard line = squares("a4 b4 c4 d4 e4 f4 g4 h4");
  EXPECT_EQ(_occ_free_board(0, 0, line), line);
  EXPECT_EQ(_occ_free_board(-1, 5, line), line);
  EXPECT_EQ(_occ_free_board(8, 0, line), 0u);
  EXPECT_EQ(_occ_free_board(8, 255, line), line);
  EXPECT_EQ(_occ_free_board(8, 0x05, line), squares("a4 c4"));
  // Binary 010 drops a4, keeps b4 and drops c4.
  EXPECT_EQ(_occ_free_board(3, 0x02, line), squares("b4 d4 e4 f4 g4 h4"));  // squares past the third stay
}

TEST(StepTables, Examples) {
  EXPECT_EQ(nmoves[sq("a1")], squares("b3 c2"));
  EXPECT_EQ(kmoves[sq("a1")], squares("a2 b1 b2"));
  EXPECT_EQ(nmoves[sq("h8")], squares("f7 g6"));
  EXPECT_EQ(kmoves[sq("h1")], squares("g1 g2 h2"));
  // a2 is square 8, one above h1, so a table built from plain offsets without a file check would
  // include it.
  EXPECT_EQ(kmoves[sq("h1")] & squares("a2"), 0u);
  EXPECT_EQ(nmoves[sq("h1")], squares("f2 g3"));
  EXPECT_EQ(nmoves[sq("d4")], squares("c2 e2 b3 f3 b5 f5 c6 e6"));
  EXPECT_EQ(kmoves[sq("e8")], squares("d8 f8 d7 e7 f7"));
}

TEST(StepTables, AllSquaresByFileAndRankDistance) {
  for (int s = 0; s < 64; s++) {
    Bitboard n = 0, k = 0;
    for (int t = 0; t < 64; t++) {
      // File and rank distances are taken apart, so the reference cannot wrap round an edge as
      // square offsets can.
      int df = std::abs((t & 7) - (s & 7)), dr = std::abs((t >> 3) - (s >> 3));
      if ((df == 1 && dr == 2) || (df == 2 && dr == 1)) n |= 1ULL << t;
      // The larger distance is 0 for the square itself, which keeps it out of the king's set.
      if (std::max(df, dr) == 1) k |= 1ULL << t;
    }
    EXPECT_EQ(nmoves[s], n) << s;
    EXPECT_EQ(kmoves[s], k) << s;
  }
}

// pcaps holds three runs of 64 squares for each colour: both captures, then the 45-degree one,
// then the 135-degree one. From e4 White's second run gives f5 and Black's gives d3, so the
// direction turns with the colour.
TEST(PawnTables, Examples) {
  EXPECT_EQ(pmoves[WHITE][sq("a8")], 0u);
  EXPECT_EQ(pcaps[WHITE][sq("a8")], 0u);
  EXPECT_EQ(pcaps[WHITE][sq("a2")], squares("b3"));
  EXPECT_EQ(pcaps[WHITE][64 + sq("a2")], squares("b3"));
  EXPECT_EQ(pcaps[WHITE][128 + sq("a2")], 0u);
  EXPECT_EQ(pcaps[BLACK][sq("h7")], squares("g6"));
  EXPECT_EQ(pmoves[BLACK][sq("e2")], squares("e1"));
  EXPECT_EQ(pmoves[WHITE][sq("e2")], squares("e3"));
  EXPECT_EQ(pcaps[WHITE][sq("e4")], squares("d5 f5"));
  EXPECT_EQ(pcaps[WHITE][64 + sq("e4")], squares("f5"));
  EXPECT_EQ(pcaps[WHITE][128 + sq("e4")], squares("d5"));
  EXPECT_EQ(pcaps[BLACK][64 + sq("e4")], squares("d3"));
  EXPECT_EQ(pcaps[BLACK][128 + sq("e4")], squares("f3"));
  EXPECT_EQ(pmoves[BLACK][sq("c1")], 0u);
  EXPECT_EQ(pcaps[BLACK][sq("c1")], 0u);
}

TEST(PawnTables, AllSquares) {
  for (int c = 0; c < 2; c++) {
    int dir = c == WHITE ? 1 : -1;
    for (int s = 0; s < 64; s++) {
      int r = s >> 3, f = s & 7;
      Bitboard push = 0, cap45 = 0, cap135 = 0;
      bool last = c == WHITE ? r == 7 : r == 0;
      // A pawn on its last rank has no move or capture, and skipping it also keeps the shifts
      // below within 0 to 63.
      if (!last) {
        push = 1ULL << (s + 8 * dir);
        int t45 = s + 9 * dir, t135 = s + 7 * dir;
        // White's 45-degree capture goes one file up and Black's one file down, so the sign
        // follows dir.
        int f45 = f + dir, f135 = f - dir;  // file of the target of each diagonal
        // From h2 (15) the target would be 24, which is a4; file 8 is out of range, so that
        // capture is refused.
        if (f45 >= 0 && f45 < 8) cap45 = 1ULL << t45;
        if (f135 >= 0 && f135 < 8) cap135 = 1ULL << t135;
      }
      EXPECT_EQ(pmoves[c][s], push) << c << ' ' << s;
      EXPECT_EQ(pcaps[c][s], cap45 | cap135) << c << ' ' << s;
      EXPECT_EQ(pcaps[c][64 + s], cap45) << c << ' ' << s;
      EXPECT_EQ(pcaps[c][128 + s], cap135) << c << ' ' << s;
    }
  }
}

// Each entry is a mask of the rights that remain once its square is touched. The king's squares e1
// and e8 keep all of them here, so a king move has to lose its rights by other means.
TEST(CastlingMasks, OnlyTheCornersClearARight) {
  for (int s = 0; s < 64; s++) {
    int lost = s == sq("a1")   ? kWhiteQueenside
               : s == sq("h1") ? kWhiteKingside
               : s == sq("a8") ? kBlackQueenside
               : s == sq("h8") ? kBlackKingside
                               : 0;
    EXPECT_EQ(kCastlingKept[s], kAllCastling & ~lost) << squareText(s);
  }
}

struct LetterCase {
  char ch;
  int code;
  int color;  // -1: the colour is left as it was
};

// Letters give the colour by their case, while a dot gives code 4 with colour 0. An unknown
// character gives 0 and leaves the colour alone, so a caller has to look at the code before using
// it.
TEST(PieceLetters, GetPiece) {
  const LetterCase cases[] = {{'P', 1, 0}, {'N', 2, 0},  {'K', 3, 0},  {'.', 4, 0},  {'B', 5, 0},  {'R', 6, 0},
                              {'Q', 7, 0}, {'p', 1, 1},  {'n', 2, 1},  {'k', 3, 1},  {'b', 5, 1},  {'r', 6, 1},
                              {'q', 7, 1}, {'x', 0, -1}, {'1', 0, -1}, {'/', 0, -1}, {' ', 0, -1}, {'*', 0, -1}};
  for (const auto& c : cases) {
    // Starts at 7, which is neither colour, so an unwanted write shows up.
    int color = 7;
    EXPECT_EQ(_getpiece(c.ch, color), c.code) << c.ch;
    EXPECT_EQ(color, c.color < 0 ? 7 : c.color) << c.ch;
  }
}

}  // namespace
