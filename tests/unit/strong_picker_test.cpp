// The strong search's staged move order: the first move once, the captures that win or hold
// material and the queen promotions, the two killers, the losing captures, then the quiet
// moves by their history counts as they stand when each is taken.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "search/strong/picker.h"
#include "search/strong/worker.h"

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
  const char* first;                                 // the move tried before the list, or nullptr
  std::vector<const char*> killers;                  // the cut-offs at ply 2, older first
  std::vector<std::pair<const char*, int>> history;  // quiet moves and their history depth
  std::vector<const char*> expected;                 // the first moves the picker hands out
};

// White: exd5 wins a pawn, Qxd5 loses the queen for it (e6 guards d5), b7b8 promotes.
const char* const kFen = "4k3/1P6/4p3/3p4/4P3/8/8/3QK3 w - - 0 1";

const PickerCase kCases[] = {
    {"captures, promotion, killers, losing capture, history",
     kFen,
     nullptr,
     {"d1a4", "e1f2"},
     {{"d1h5", 3}, {"d1g4", 2}},
     {"e4d5", "b7b8q", "e1f2", "d1a4", "d1d5", "d1h5", "d1g4"}},
    {"the first move comes first and only once",
     kFen,
     "d1g4",
     {},
     {{"d1g4", 5}, {"e1d2", 1}},
     {"d1g4", "e4d5", "b7b8q", "d1d5", "e1d2"}},
    {"a killer that is a capture is ordered as a capture", kFen, nullptr, {"e4d5"}, {}, {"e4d5", "b7b8q", "d1d5"}},
};

TEST(StrongPicker, OrdersInStages) {
  auto worker = std::make_unique<StrongWorker>();
  for (const PickerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(setBoardFromFen(worker->pos, c.fen));
    const Position& pos = worker->pos;
    StrongHistory& history = worker->history;
    history.clear();
    for (const char* k : c.killers) history.cutoff(findMove(pos, k), 1, 2);
    for (auto [m, depth] : c.history) history.cutoff(findMove(pos, m), depth, 3);
    Move first = c.first ? findMove(pos, c.first) : kNoMove;
    StrongPicker picker(first, first);
    MoveList list;
    int scores[kMaxMoves];
    std::vector<std::string> order;
    for (Move m; (m = picker.next(worker->pos, 0, WHITE, list, scores, history, 2,
                                  [&](Move x) { return worker->staticExchange(x); }));)
      order.push_back(text(m));
    ASSERT_GE(order.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); i++) EXPECT_EQ(order[i], c.expected[i]) << i;
    // Every legal move once (the first move is passed over in the list).
    EXPECT_EQ(static_cast<int>(order.size()), list.size);
    for (size_t i = 0; i < order.size(); i++)
      for (size_t j = i + 1; j < order.size(); j++) EXPECT_NE(order[i], order[j]);
  }
}

// A history count that grows while the node's quiet moves are taken (in the nodes below)
// moves its move ahead of the others at the next step.
TEST(StrongPicker, QuietMovesFollowTheHistoryAsItGrows) {
  auto worker = std::make_unique<StrongWorker>();
  ASSERT_TRUE(setBoardFromFen(worker->pos, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"));
  StrongHistory& history = worker->history;
  history.clear();
  history.cutoff(findMove(worker->pos, "a1a7"), 4, 5);
  StrongPicker picker(kNoMove, kNoMove);
  MoveList list;
  int scores[kMaxMoves];
  auto exchange = [&](Move x) { return worker->staticExchange(x); };
  EXPECT_EQ(text(picker.next(worker->pos, 0, WHITE, list, scores, history, 1, exchange)), "a1a7");
  history.cutoff(findMove(worker->pos, "e1d2"), 3, 5);
  EXPECT_EQ(text(picker.next(worker->pos, 0, WHITE, list, scores, history, 1, exchange)), "e1d2");
}

}  // namespace
