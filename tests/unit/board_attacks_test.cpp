// Attack and pin queries.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board_testutil.h"

using namespace quandrel;
using namespace quandrel::testutil;

namespace {

// Checks the attack, checker and pin queries of the global game's position in two ways: fixed
// positions with the expected squares written out, and random games compared with slow references
// worked out here from the piece rules. The references read whatever position is set up at the
// moment they run. In the queries and in AttackMap, side owns the square asked about and the
// attackers have colour side ^ 1. The line classes of getDir are checked separately against file
// and rank differences.
const int kDirections[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

// File and rank are tested separately because a plain index would wrap: one file to the right of
// h4 (31) would be 32, which is a5. Callers take -1 as off the board.
int at(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8 ? 8 * rank + file : -1; }

// Squares attacked by the piece on s, worked out square by square from the piece rules.
Bitboard referenceAttacks(int s) {
  int p = pieceOn(s), c = colorOn(s), f = s & 7, r = s >> 3;
  Bitboard occ = game.position.colors[0] | game.position.colors[1], out = 0;
  auto add = [&out](int t) {
    if (t >= 0) out |= 1ULL << t;
  };
  if (p == PAWN) {
    // Both diagonal squares count whether or not anything stands on them, since this is about
    // attack and not about legal captures.
    int dr = c == WHITE ? 1 : -1;
    add(at(f - 1, r + dr));
    add(at(f + 1, r + dr));
  } else if (p == KNIGHT || p == KING) {
    for (int df = -2; df <= 2; df++)
      for (int dr = -2; dr <= 2; dr++) {
        int a = std::abs(df), b = std::abs(dr);
        // A product of 2 needs the offsets 1 and 2, the knight's jump. A maximum of 1 gives the
        // king's neighbours and leaves out 0, 0, its own square.
        if (p == KNIGHT ? a * b == 2 : std::max(a, b) == 1) add(at(f + df, r + dr));
      }
  } else {
    for (int d = 0; d < 8; d++) {
      // The first four rows of kDirections are straight lines and the last four diagonals, an
      // order that referencePinned relies on too. The queen passes the skip below in all eight.
      bool diagonal = d >= 4;
      if (diagonal ? p == ROOK : p == BISHOP) continue;
      for (int t = at(f + kDirections[d][0], r + kDirections[d][1]), k = 2; t >= 0;
           t = at(f + k * kDirections[d][0], r + k * kDirections[d][1]), k++) {
        // The square is added before the occupancy test, so the first piece met is attacked
        // whatever its colour and the squares behind it are not.
        out |= 1ULL << t;
        if ((occ >> t) & 1) break;
      }
    }
  }
  return out;
}

// The attack sets of all pieces on the board, by square.
struct AttackMap {
  Bitboard of[64] = {};
  // The sets belong to the position at construction, so a map must be built anew after every move.
  AttackMap() {
    for (Bitboard b = game.position.colors[0] | game.position.colors[1]; b;) {
      int s = popLsb(b);
      of[s] = referenceAttacks(s);
    }
  }
  // Pieces of colour side ^ 1 that attack sqr, kings and pawns only when asked for.
  Bitboard attackers(int sqr, int side, bool withKing, bool withPawns) const {
    Bitboard out = 0;
    for (Bitboard b = game.position.colors[side ^ 1]; b;) {
      int s = popLsb(b);
      int p = pieceOn(s);
      if ((p == KING && !withKing) || (p == PAWN && !withPawns)) continue;
      if ((of[s] >> sqr) & 1) out |= 1ULL << s;
    }
    return out;
  }
};

// Pieces of pinnerSide ^ 1 that stand alone between kingSq and a slider of pinnerSide.
Bitboard referencePinned(int kingSq, int pinnerSide) {
  Bitboard result = 0, occ = game.position.colors[0] | game.position.colors[1];
  for (int d = 0; d < 8; d++) {
    bool diagonal = d >= 4;
    // Nearest piece on this line, -1 until one is met. With the king on e1, a knight on e2 and an
    // enemy rook on e8, the walk upwards sets first to 12, passes the empty squares and finds the
    // rook at 60, so e2 is pinned.
    int first = -1;
    int f = kingSq & 7, r = kingSq >> 3;
    for (int k = 1;; k++) {
      int t = at(f + k * kDirections[d][0], r + k * kDirections[d][1]);
      if (t < 0) break;
      if (!((occ >> t) & 1)) continue;
      if (first < 0) {
        // A piece of pinnerSide nearest to the king is not pinned by its own side, and it blocks
        // every slider behind it.
        if (colorOn(t) == pinnerSide) break;
        first = t;
        continue;
      }
      int p = pieceOn(t);
      bool slides = p == QUEEN || p == (diagonal ? BISHOP : ROOK);
      // The second piece settles the line either way: a slider of pinnerSide that moves along this
      // line pins, anything else blocks.
      if (colorOn(t) == pinnerSide && slides) result |= 1ULL << first;
      break;
    }
  }
  return result;
}

TEST(Attacks, StartPositionHasNoCheckers) {
  ASSERT_TRUE(game.setUp(sfen));
  EXPECT_EQ(game.position.attackers(game.position.kingSquare[0], 0), 0u);
  EXPECT_EQ(game.position.attackers(game.position.kingSquare[1], 1), 0u);
  EXPECT_FALSE(game.position.attacked(game.position.kingSquare[0], 0));
  EXPECT_FALSE(game.position.attacked(game.position.kingSquare[1], 1));
}

// The king on e5 touches e4, so attacked must count it, while the two queries that return pieces
// must leave it out.
TEST(Attacks, EnemyKingAttacksButIsNoChecker) {
  ASSERT_TRUE(game.setUp("8/8/8/4k3/8/8/8/4K3 w - - 0 1"));
  int e4 = sq("e4");
  EXPECT_TRUE(game.position.attacked(e4, WHITE));
  EXPECT_EQ(game.position.attackers(e4, WHITE), 0u);
  EXPECT_EQ(game.position.pieceAttackers(e4, WHITE), 0u);
  EXPECT_FALSE(game.position.attacked(sq("e3"), WHITE));
}

struct AttackCase {
  const char* what;
  const char* fen;
  const char* square;
  int side;
  bool attacked;
  const char* checkers;  // battacked
  // Expected from pieceAttackers: the checkers without the pawns.
  const char* reach;
};

void checkAttackQueryExample(const AttackCase& c) {
  ASSERT_TRUE(game.setUp(c.fen));
  int s = sq(c.square);
  EXPECT_EQ(game.position.attacked(s, c.side), c.attacked) << c.what;
  // The expected squares go through a bitboard and back to text, so their order in the table does
  // not matter and a failure prints square names.
  EXPECT_EQ(squaresText(game.position.attackers(s, c.side)), squaresText(squares(c.checkers))) << c.what;
  EXPECT_EQ(squaresText(game.position.pieceAttackers(s, c.side)), squaresText(squares(c.reach))) << c.what;
}

const AttackCase kAttackQueryCases[] = {
    AttackCase{"a piece on the square does not shield it", "7k/8/8/8/8/8/8/r2N2K1 w - - 0 1", "d1", WHITE, true, "a1",
               "a1"},
    AttackCase{"a piece between shields it", "7k/8/8/8/8/8/8/r1N3K1 w - - 0 1", "d1", WHITE, false, "", ""},
    AttackCase{"behind the own king on the rook's rank", "7k/8/8/8/8/8/8/r2K4 w - - 0 1", "e1", WHITE, false, "", ""},
    AttackCase{"pawns attack forward diagonally only", "7k/8/8/3p4/8/8/8/K7 w - - 0 1", "e4", WHITE, true, "d5", ""},
    AttackCase{"a pawn does not attack straight ahead", "7k/8/8/3p4/8/8/8/K7 w - - 0 1", "d4", WHITE, false, "", ""},
    AttackCase{"white pawn attacks for black's square", "7k/8/8/8/3P4/8/8/K7 b - - 0 1", "e5", BLACK, true, "d4", ""},
    AttackCase{"all kinds together", "7k/8/8/4r3/7b/5n2/3p4/q6K w - - 0 1", "e1", WHITE, true, "a1 d2 f3 h4 e5",
               "a1 f3 h4 e5"},
    AttackCase{"own pieces never count", "7k/8/8/4R3/7B/5N2/3P4/Q6K w - - 0 1", "e1", WHITE, false, "", ""}};

TEST(AttackQuery, Example) {
  for (const auto& c : kAttackQueryCases) {
    SCOPED_TRACE(c.what);
    checkAttackQueryExample(c);
  }
}

TEST(Attacks, RemovingTheKingExposesTheSquareBehindIt) {
  ASSERT_TRUE(game.setUp("7k/8/8/8/8/8/8/r2K4 w - - 0 1"));
  int e1 = sq("e1");
  EXPECT_FALSE(game.position.attacked(e1, WHITE));
  // Only the colour board loses the king; kingSquare keeps its value, so the same XOR below puts
  // the bit back. With d1 empty the rook on a1 sees as far as e1.
  game.position.colors[WHITE] ^= BIT[game.position.kingSquare[WHITE]];
  EXPECT_TRUE(game.position.attacked(e1, WHITE));
  EXPECT_EQ(game.position.attackers(e1, WHITE), squares("a1"));
  game.position.colors[WHITE] ^= BIT[game.position.kingSquare[WHITE]];
}

// pinnerSide is the colour of the sliders, and the pinned squares hold pieces of the other colour.
struct PinCase {
  const char* what;
  const char* fen;
  const char* king;
  int pinnerSide;
  const char* pinned;
};

void checkPinsExample(const PinCase& c) {
  ASSERT_TRUE(game.setUp(c.fen));
  EXPECT_EQ(squaresText(game.position.pinnedPieces(sq(c.king), c.pinnerSide)), squaresText(squares(c.pinned)))
      << c.what;
}

const PinCase kPinsCases[] = {
    PinCase{"knight on the file", "4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", "e1", BLACK, "e2"},
    PinCase{"two pieces between: no pin", "4r2k/8/8/8/4P3/8/4N3/4K3 w - - 0 1", "e1", BLACK, ""},
    PinCase{"an enemy piece between is no pin", "4r2k/8/8/8/8/8/4n3/4K3 w - - 0 1", "e1", BLACK, ""},
    PinCase{"bishop on the long diagonal", "7q/8/8/8/8/2B5/8/K6k w - - 0 1", "a1", BLACK, "c3"},
    PinCase{"a bishop does not pin along a file", "4b2k/8/8/8/8/8/4N3/4K3 w - - 0 1", "e1", BLACK, ""},
    PinCase{"a rook does not pin along a diagonal", "7r/8/8/8/8/2B5/8/K6k w - - 0 1", "a1", BLACK, ""},
    PinCase{"queens pin along a rank and a diagonal", "7k/8/8/8/7q/8/5B2/q1N1K3 w - - 0 1", "e1", BLACK, "c1 f2"},
    PinCase{"a pinner right behind the pinned piece", "7k/8/8/8/8/8/8/K1Nq4 w - - 0 1", "a1", BLACK, "c1"},
    PinCase{"pins on all eight lines", "q2q2q1/8/2BRN3/q1PKB1q1/2QNR3/8/q2q2q1/7k w - - 0 1", "d5", BLACK,
            "c4 c5 c6 d4 d6 e4 e5 e6"},
    PinCase{"black pieces pinned to the black king", "4k3/3n4/8/1B6/8/8/8/4K3 b - - 0 1", "e8", WHITE, "d7"},
    PinCase{"an empty corner behind the piece is no pinner", "k7/8/8/8/8/8/8/2NK4 w - - 0 1", "d1", BLACK, ""},
    PinCase{"a rook in the corner behind the piece pins", "k7/8/8/8/8/8/8/r1NK4 w - - 0 1", "d1", BLACK, "c1"}};

TEST(Pins, Example) {
  for (const auto& c : kPinsCases) {
    SCOPED_TRACE(c.what);
    checkPinsExample(c);
  }
}

TEST(LineClass, Examples) {
  EXPECT_EQ(getDir(sq("a1"), sq("h8")), 32);
  EXPECT_EQ(getDir(sq("h8"), sq("a1")), 32);
  EXPECT_EQ(getDir(sq("a8"), sq("h1")), 64);
  EXPECT_EQ(getDir(sq("e1"), sq("e8")), 16);
  EXPECT_EQ(getDir(sq("a1"), sq("h1")), 8);
  EXPECT_EQ(getDir(sq("c1"), sq("a3")), 64);
}

TEST(LineClass, EveryPairOnALine) {
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      if (a == b) continue;
      int df = (b & 7) - (a & 7), dr = (b >> 3) - (a >> 3);
      // The order of the tests is sound because a and b differ here. From c1 to a3, df is -2 and
      // dr is 2, which gives 64.
      int expected = dr == 0 ? 8 : df == 0 ? 16 : df == dr ? 32 : df == -dr ? 64 : 0;
      // Pairs that share no line get 0 here and are skipped, so this test says nothing about what
      // getDir returns for them.
      if (expected) {
        EXPECT_EQ(getDir(a, b), expected) << a << ' ' << b;
      }
    }
}

// attacked, battacked, reach and pinnedPieces against the references over random games.
TEST(Attacks, RandomGamesMatchReferences) {
  const char* starts[] = {sfen, kKiwipete, kPerft3, kPerft4, kPerft5, kPerft6};
  int checked = 0;
  for (int si = 0; si < 6; si++) {
    for (std::uint32_t walk = 0; walk < 6; walk++) {
      randomWalk(starts[si], 500 + 31 * si + walk, 60, [&](int side, int) {
        AttackMap map;
        for (int c = 0; c < 2; c++) {
          for (int s = 0; s < 64; s++) {
            // The three queries differ in what they count: attacked includes king and pawns,
            // attackers drops the king, and pieceAttackers drops both.
            ASSERT_EQ(game.position.attacked(s, c), map.attackers(s, c, true, true) != 0) << fenOf(side) << ' ' << s;
            ASSERT_EQ(game.position.attackers(s, c), map.attackers(s, c, false, true)) << fenOf(side) << ' ' << s;
            ASSERT_EQ(game.position.pieceAttackers(s, c), map.attackers(s, c, false, false)) << fenOf(side) << ' ' << s;
          }
          // Both colours are tried as pinner. With pinner equal to c, the result is the enemy
          // pieces that stand alone between king c and one of its own sliders.
          for (int pinner = 0; pinner < 2; pinner++)
            ASSERT_EQ(game.position.pinnedPieces(game.position.kingSquare[c], pinner),
                      referencePinned(game.position.kingSquare[c], pinner))
                << fenOf(side);
          checked++;
        }
      });
    }
  }
  // Guards against walks that end early and leave little compared. Each visited position adds two,
  // one per colour, so this asks for more than 500 positions.
  EXPECT_GT(checked, 1000);
}

}  // namespace
