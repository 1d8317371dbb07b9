// The strong search's staged move order: the first move once, the captures that win or hold
// material and the queen promotions, the two killers and the counter move, the quiet moves by
// their butterfly and continuation counts as they stand when each is taken, the losing
// captures last; and the bounds of the history counts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "search/strong/picker.h"
#include "search_internals.h"

using namespace quandrel;

namespace {

std::string text(Move m) {
  char t[8];
  moveText(m, t);
  return t;
}

Move findMove(const Position& pos, const std::string& coordinates) {
  MoveList list;
  int side = pos.sideToMove;
  pos.generateMoves(pos.checkersOf(side), side, list);
  for (Move m : list)
    if (text(m) == coordinates) return m;
  ADD_FAILURE() << "no move " << coordinates;
  return kNoMove;
}

struct PickerCase {
  const char* name;
  const char* fen;
  const char* first;                                  // the move tried before the list, or nullptr
  std::vector<const char*> killers;                   // the cut-offs at ply 2, older first
  std::vector<std::pair<const char*, int>> history;   // quiet moves and their history depth
  std::vector<const char*> expected;                  // the first moves the picker hands out
  const char* last;                                   // the move it hands out last
  const char* counter = nullptr;                      // the counter move of the previous move
  std::vector<std::pair<const char*, int>> followUp;  // quiet moves and their continuation depth
};

// The previous move of the counter-move and continuation cases: a black king move to e8.
const Move kPrevious(52, 60, KING, BLACK);

// White: exd5 wins a pawn, Qxd5 loses the queen for it (e6 guards d5), b7b8 promotes.
const char* const kFen = "4k3/1P6/4p3/3p4/4P3/8/8/3QK3 w - - 0 1";

const PickerCase kCases[] = {
    {"captures, promotion, killers, losing capture, history",
     kFen,
     nullptr,
     {"d1a4", "e1f2"},
     {{"d1h5", 3}, {"d1g4", 2}},
     {"e4d5", "b7b8q", "e1f2", "d1a4", "d1h5", "d1g4"},
     "d1d5",
     nullptr,
     {}},
    {"the first move comes first and only once",
     kFen,
     "d1g4",
     {},
     {{"d1g4", 5}, {"e1d2", 1}},
     {"d1g4", "e4d5", "b7b8q", "e1d2"},
     "d1d5",
     nullptr,
     {}},
    {"a killer that is a capture is ordered as a capture",
     kFen,
     nullptr,
     {"e4d5"},
     {},
     {"e4d5", "b7b8q"},
     "d1d5",
     nullptr,
     {}},
    {"the counter move follows the killers",
     kFen,
     nullptr,
     {"e1f2"},
     {{"d1h5", 4}},
     {"e4d5", "b7b8q", "e1f2", "d1c2", "d1h5"},
     "d1d5",
     "d1c2",
     {}},
    {"continuation counts add to the butterfly counts",
     kFen,
     nullptr,
     {},
     {{"d1h5", 3}, {"d1g4", 2}},
     {"e4d5", "b7b8q", "d1g4", "d1h5"},
     "d1d5",
     nullptr,
     {{"d1g4", 4}}},
};

// The static exchange as the search works it out, in pos.
auto exchangeIn(const Position& pos) {
  mainWorker().setPosition(pos);
  return [](Move m) { return mainWorker().staticExchange(m); };
}

TEST(StrongPicker, OrdersInStages) {
  auto historyTables = std::make_unique<StrongHistory>();
  StrongHistory& history = *historyTables;
  for (const PickerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Position pos;
    ASSERT_TRUE(setBoardFromFen(pos, c.fen));
    history.clear();
    for (const char* k : c.killers) history.quietCutoff(findMove(pos, k), kNoMove, 2);
    for (auto [m, depth] : c.history) history.updateQuiet(findMove(pos, m), historyBonus(depth));
    if (c.counter) history.quietCutoff(findMove(pos, c.counter), kPrevious, 7);
    ContinuationRow& row = history.continuation(kPrevious);
    for (auto [m, depth] : c.followUp) row.of(findMove(pos, m)).update(historyBonus(depth));
    Move first = c.first ? findMove(pos, c.first) : kNoMove;
    StrongPicker picker(first, first);
    MoveList list;
    int scores[kMaxMoves];
    std::vector<std::string> order;
    const OrderContext context(history, 2, kPrevious, &row, nullptr);
    auto exchange = exchangeIn(pos);
    for (Move m; (m = picker.next(pos, 0, WHITE, list, scores, context, exchange));) order.push_back(text(m));
    ASSERT_GE(order.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); i++) EXPECT_EQ(order[i], c.expected[i]) << i;
    EXPECT_EQ(order.back(), c.last);
    // Every legal move once (the first move is passed over in the list).
    EXPECT_EQ(static_cast<int>(order.size()), list.size);
    for (size_t i = 0; i < order.size(); i++)
      for (size_t j = i + 1; j < order.size(); j++) EXPECT_NE(order[i], order[j]);
  }
}

// The quiet moves are ordered by their counts as they stand when the first of them is taken:
// a count that grows later (in the nodes below) does not reorder the node's quiet moves.
TEST(StrongPicker, QuietMovesFollowTheHistoryAsTheirStageBegins) {
  auto historyTables = std::make_unique<StrongHistory>();
  StrongHistory& history = *historyTables;
  Position pos;
  ASSERT_TRUE(setBoardFromFen(pos, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"));
  history.clear();
  history.updateQuiet(findMove(pos, "a1a7"), historyBonus(4));
  history.updateQuiet(findMove(pos, "a1a2"), historyBonus(3));
  StrongPicker picker(kNoMove, kNoMove);
  MoveList list;
  int scores[kMaxMoves];
  auto exchange = exchangeIn(pos);
  const OrderContext context(history, 1, kNoMove, nullptr, nullptr);
  EXPECT_EQ(text(picker.next(pos, 0, WHITE, list, scores, context, exchange)), "a1a7");
  history.updateQuiet(findMove(pos, "e1d2"), 2 * historyBonus(4));
  EXPECT_EQ(text(picker.next(pos, 0, WHITE, list, scores, context, exchange)), "a1a2");
}

// However many bonuses or maluses of the largest size a count takes, it stays within the
// bound, and a run of maluses after bonuses brings it below zero (recent results win).
TEST(StrongHistory, CountsStayWithinTheirBound) {
  for (int sign : {1, -1}) {
    HistoryCount h;
    for (int i = 0; i < 1000; i++) {
      h.update(sign * kHistoryBonusMax);
      ASSERT_LE(h.value, kHistoryMax);
      ASSERT_GE(h.value, -kHistoryMax);
    }
    EXPECT_GT(sign * h.value, kHistoryMax * 9 / 10);
    for (int i = 0; i < 20; i++) h.update(-sign * kHistoryBonusMax);
    EXPECT_LT(sign * h.value, 0);
  }
}

}  // namespace
