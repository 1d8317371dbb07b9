// Move ordering: the selection steps of the main search and quiescence, killers and history
// counts, and their ageing after a game move.
#include "search/ordering.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "board/position.h"
#include "protocol/input.h"
#include "search/hash.h"
#include "search/search.h"
#include "search_testutil.h"
#include "shared_game.h"

using namespace quandrel;

namespace {

// The order in which a selection step hands out the moves of a list.
std::vector<Move> pickAll(std::vector<Move> list, int ply, bool captures) {
  std::vector<Move> out;
  int n = static_cast<int>(list.size());
  for (int i = 0; i < n; i++)
    out.push_back(captures ? pickCapture(list.data(), n, i) : pickMove(mainWorker().worker, list.data(), n, i, ply));
  return out;
}

void clearOrdering() {
  for (Move& k : mainWorker().killer) k = kNoMove;
  std::memset(mainWorker().history, 0, sizeof mainWorker().history);
}

constexpr int sq(const char* s) { return (s[0] - 'a') + 8 * (s[1] - '1'); }

// A few moves for white, encoded by hand.
const Move pawnTakesPawn = Move(sq("e4"), sq("d5"), PAWN, WHITE, PAWN);
const Move knightQuiet = Move(sq("g1"), sq("f3"), KNIGHT, WHITE);
const Move bishopQuiet = Move(sq("f1"), sq("c4"), BISHOP, WHITE);
const Move rookQuiet = Move(sq("a1"), sq("a3"), ROOK, WHITE);
const Move pawnTakesRook = Move(sq("b4"), sq("c5"), PAWN, WHITE, ROOK);
const Move queenTakesRook = Move(sq("d4"), sq("c5"), QUEEN, WHITE, ROOK);
const Move queenTakesQueen = Move(sq("d1"), sq("d8"), QUEEN, WHITE, QUEEN);
const Move knightTakesKnight = Move(sq("g1"), sq("h3"), KNIGHT, WHITE, KNIGHT);
const Move bishopTakesBishop = Move(sq("c1"), sq("h6"), BISHOP, WHITE, BISHOP);
const Move enPassant = Move(sq("e5"), sq("d6"), PAWN, WHITE, ENP);
const Move quietPromotion = Move(sq("b7"), sq("b8"), PAWN, WHITE, 0, QUEEN);
const Move kingQuiet = Move(sq("e1"), sq("e2"), KING, WHITE);

struct PickCase {
  const char* name;
  std::vector<Move> list;
  Move killerMove;
  std::vector<std::pair<Move, int>> history;
  std::vector<Move> expected;
};

const PickCase kPickCases[] = {
    {"pawn capture, then killer, then the quiet move with history 5",
     {knightQuiet, bishopQuiet, pawnTakesPawn},
     bishopQuiet,
     {{knightQuiet, 5}},
     {pawnTakesPawn, bishopQuiet, knightQuiet}},
    {"two captures of the same rook come in list order, whatever the capturer",
     {knightQuiet, queenTakesRook, pawnTakesRook},
     kNoMove,
     {},
     {queenTakesRook, pawnTakesRook, knightQuiet}},
    {"same rook, the pawn first in the list",
     {pawnTakesRook, knightQuiet, queenTakesRook},
     kNoMove,
     {},
     {pawnTakesRook, queenTakesRook, knightQuiet}},
    {"captures by victim, then the quiet moves",
     {kingQuiet, pawnTakesPawn, pawnTakesRook, queenTakesQueen},
     kNoMove,
     {},
     {queenTakesQueen, pawnTakesRook, pawnTakesPawn, kingQuiet}},
    // The chosen entry's slot takes the entry at i, which can move that entry behind a later
    // one of its own class: here the knight capture ends up after the bishop capture.
    {"the swap can reorder equal victims",
     {enPassant, knightTakesKnight, pawnTakesPawn, bishopTakesBishop, queenTakesQueen, pawnTakesRook},
     kNoMove,
     {},
     {queenTakesQueen, pawnTakesRook, bishopTakesBishop, knightTakesKnight, enPassant, pawnTakesPawn}},
    {"a quiet promotion is ordered with the quiet moves",
     {quietPromotion, knightQuiet, pawnTakesPawn},
     kNoMove,
     {{knightQuiet, 3}},
     {pawnTakesPawn, knightQuiet, quietPromotion}},
    {"a quiet promotion can be the killer",
     {knightQuiet, quietPromotion},
     quietPromotion,
     {{knightQuiet, 3}},
     {quietPromotion, knightQuiet}},
    {"a quiet promotion gains history counts",
     {knightQuiet, quietPromotion},
     kNoMove,
     {{quietPromotion, 1}},
     {quietPromotion, knightQuiet}},
    {"quiet moves by descending history count",
     {kingQuiet, knightQuiet, bishopQuiet, rookQuiet},
     kNoMove,
     {{bishopQuiet, 2}, {rookQuiet, 7}, {knightQuiet, 2}},
     {rookQuiet, knightQuiet, bishopQuiet, kingQuiet}},
    {"a capture before the killer in the list still comes first",
     {pawnTakesPawn, bishopQuiet, knightQuiet},
     bishopQuiet,
     {},
     {pawnTakesPawn, bishopQuiet, knightQuiet}},
    {"a killer that is no longer in the list changes nothing",
     {kingQuiet, knightQuiet},
     bishopQuiet,
     {},
     {kingQuiet, knightQuiet}},
    {"the killer ranks above any history count",
     {knightQuiet, rookQuiet},
     rookQuiet,
     {{knightQuiet, 100000}},
     {rookQuiet, knightQuiet}},
};

TEST(Ordering, PickMove) {
  const int ply = 5;
  for (const PickCase& c : kPickCases) {
    clearOrdering();
    mainWorker().killer[ply] = c.killerMove;
    for (auto [m, n] : c.history) mainWorker().history[m.squares()] = n;
    EXPECT_EQ(pickAll(c.list, ply, false), c.expected) << c.name;
  }
  clearOrdering();
}

// With all counts zero (right after a game move) the selection swaps the chosen entry with the
// entry at i: the quiet moves come out in list order as long as no capture was taken from
// behind them.
TEST(Ordering, PickMoveSwapsOnlyTheChosenEntry) {
  clearOrdering();
  std::vector<Move> list = {kingQuiet, knightQuiet, bishopQuiet, pawnTakesPawn, rookQuiet};
  int n = static_cast<int>(list.size());
  EXPECT_EQ(pickMove(mainWorker().worker, list.data(), n, 0, 0), pawnTakesPawn);
  std::vector<Move> afterFirst = {kingQuiet, knightQuiet, bishopQuiet, kingQuiet, rookQuiet};
  EXPECT_EQ(list, afterFirst);  // the slot at i is not written; the chosen slot takes entry i
  EXPECT_EQ(pickMove(mainWorker().worker, list.data(), n, 1, 0), knightQuiet);
  EXPECT_EQ(pickMove(mainWorker().worker, list.data(), n, 2, 0), bishopQuiet);
  EXPECT_EQ(pickMove(mainWorker().worker, list.data(), n, 3, 0), kingQuiet);
  EXPECT_EQ(pickMove(mainWorker().worker, list.data(), n, 4, 0), rookQuiet);
}

TEST(Ordering, LastEntryIsReturnedAndNothingWritten) {
  clearOrdering();
  mainWorker().killer[0] = kingQuiet;
  mainWorker().history[knightQuiet.squares()] = 9;
  std::vector<Move> list = {knightQuiet, pawnTakesPawn, kingQuiet, rookQuiet};
  std::vector<Move> copy = list;
  EXPECT_EQ(pickMove(mainWorker().worker, list.data(), 4, 3, 0), rookQuiet);
  EXPECT_EQ(list, copy);
  EXPECT_EQ(pickCapture(list.data(), 4, 3), rookQuiet);
  EXPECT_EQ(list, copy);
  clearOrdering();
}

TEST(Ordering, PickCapture) {
  clearOrdering();
  // Equal victims in list order, the non-captures of an evasion list after the captures.
  std::vector<Move> list = {kingQuiet, pawnTakesPawn, enPassant, knightTakesKnight, knightQuiet};
  std::vector<Move> expected = {knightTakesKnight, pawnTakesPawn, enPassant, kingQuiet, knightQuiet};
  EXPECT_EQ(pickAll(list, 0, true), expected);
  // Killers and history counts play no part.
  mainWorker().killer[0] = knightQuiet;
  mainWorker().history[kingQuiet.squares()] = 50;
  EXPECT_EQ(pickAll(list, 0, true), expected);
  // The swap that brings a capture forward sends the entry at i to the capture's slot: a
  // non-capture taken from the front then follows the others.
  std::vector<Move> front = {kingQuiet, pawnTakesPawn, knightTakesKnight, enPassant, knightQuiet, pawnTakesRook};
  std::vector<Move> frontExpected = {pawnTakesRook, knightTakesKnight, pawnTakesPawn,
                                     enPassant,     knightQuiet,       kingQuiet};
  EXPECT_EQ(pickAll(front, 0, true), frontExpected);
  clearOrdering();
}

TEST(Ordering, CaptureValues) {
  const int expected[8] = {0, 9900001, 9900002, 0, 9900001, 9900002, 9900003, 9900004};
  for (int i = 0; i < 8; i++) EXPECT_EQ(capval[i], expected[i]) << i;
}

// After every game move the killers move one ply towards the root and the counts drop to 0.
TEST(Ordering, AgeingAfterAGameMove) {
  ASSERT_TRUE(game.setUp(sfen));
  for (int k = 0; k < 128; k++) mainWorker().killer[k] = Move::fromBits(1000 + k);
  for (int i = 0; i < 4096; i++) mainWorker().history[i] = i % 7;
  game.doMove(findMove("e2e4"));
  for (int k = 0; k < 127; k++) EXPECT_EQ(mainWorker().killer[k], Move::fromBits(1001 + k)) << k;
  EXPECT_EQ(mainWorker().killer[127], Move::fromBits(1127));  // the last slot keeps its value
  for (int i = 0; i < 4096; i++) ASSERT_EQ(mainWorker().history[i], 0) << i;
  game.doMove(findMove("e7e5"));
  EXPECT_EQ(mainWorker().killer[0], Move::fromBits(1002));
  EXPECT_EQ(mainWorker().killer[126], Move::fromBits(1127));
  EXPECT_EQ(mainWorker().killer[127], Move::fromBits(1127));
  clearOrdering();
  ASSERT_TRUE(game.setUp(sfen));
}

// A beta cutoff by a quiet move makes it the killer of its ply and counts it; a cutoff by a
// capture changes neither table.
TEST(Ordering, CutoffsUpdateKillerAndHistory) {
  const int ply = 3;
  // No captures: the first move of the list, the king's first, cuts at once.
  ASSERT_TRUE(game.setUp("7k/7p/8/8/8/8/8/4K1N1 w - - 0 1"));
  game.threads.table().clear();
  clearOrdering();
  prepareSearch();
  game.position.generateMoves(0, WHITE, plyList(ply));
  Move first = plyList(ply).moves[0];
  ASSERT_EQ(first.piece(), KING);
  EXPECT_EQ(search(0, WHITE, 1, ply, -31000, -30999, false, false), -30999);
  EXPECT_EQ(mainWorker().killer[ply], first);
  EXPECT_EQ(mainWorker().history[first.squares()], 1);
  for (int i = 0; i < 4096; i++) {
    if (i != first.squares()) {
      ASSERT_EQ(mainWorker().history[i], 0) << i;
    }
  }

  // A capture comes first and cuts.
  ASSERT_TRUE(game.setUp("7k/7p/8/8/8/5p2/8/4K1N1 w - - 0 1"));
  game.threads.table().clear();
  clearOrdering();
  prepareSearch();
  mainWorker().killer[ply] = first;
  EXPECT_EQ(search(0, WHITE, 1, ply, -31000, -30999, false, false), -30999);
  EXPECT_EQ(mainWorker().killer[ply], first);
  for (int i = 0; i < 4096; i++) ASSERT_EQ(mainWorker().history[i], 0) << i;
  clearOrdering();
}

}  // namespace
