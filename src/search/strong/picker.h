// The strong search's move order at a node, in stages: the first move (the table's, or the
// last iteration's best at the root), then the list, generated when it is first needed. The
// list's moves with a fixed score come first, best first: captures that lose no material by
// the exchange and queen promotions (by victim and capture history), the two killers and the
// counter move of the previous move; then the quiet moves by their butterfly and
// continuation counts as they stand when the first of them is taken; the losing captures last.
// The first move is not taken again from the list.
#pragma once

#include "board/position.h"
#include "search/strong/history.h"

namespace quandrel {

// What a node's order reads besides the moves: the histories, the continuation rows of the
// moves one and two plies back (nullptr where there is none: the root, a null move) and the
// node's killers and counter move.
struct OrderContext {
  const StrongHistory& history;
  const ContinuationRow* cont1;
  const ContinuationRow* cont2;
  Move killer, killer2, counter;

  OrderContext(const StrongHistory& h, int ply, Move previous, const ContinuationRow* c1, const ContinuationRow* c2)
      : history(h),
        cont1(c1),
        cont2(c2),
        killer(h.killer(ply)),
        killer2(h.secondKiller(ply)),
        counter(h.counter(previous)) {}
  // The order of a quiet move: its butterfly count and its continuation counts.
  int quietScore(Move m) const { return history.score(m) + (cont1 ? cont1->of(m) : 0) + (cont2 ? cont2->of(m) : 0); }
};

class StrongPicker {
 public:
  // The stages by the sign of the fixed score: above zero the first ones (good captures above
  // the queen promotions above the killers above the counter move), zero the quiet moves, below
  // zero the losing captures. A capture's score adds 16 times its victim's value (a queen's
  // 15200) and its capture history (within +-kHistoryMax), so the bases lie further apart.
  // When the quiet stage begins, the quiet moves' zeros become their history scores (within
  // +-3 kHistoryMax), still above every losing capture.
  static constexpr int kGoodCaptureScore = 1 << 20;
  static constexpr int kPromotionScore = kGoodCaptureScore - 2 * kHistoryMax;
  static constexpr int kKillerScore = kPromotionScore / 2;
  static constexpr int kBadCaptureScore = -kGoodCaptureScore;
  static_assert(kPromotionScore > kKillerScore && kKillerScore > 2, "the stages do not overlap");
  static_assert(kBadCaptureScore + 16 * 950 + kHistoryMax < -3 * kHistoryMax, "quiet moves stay above losing captures");

  StrongPicker(Move first, Move skip) : first_(first), skip_(skip) {}

  // The next move, kNoMove after the last one (or when the node has no legal move: the list
  // is then empty). scores is the node's row of fixed scores; exchange(move) the static
  // exchange of a capture.
  template <class Exchange>
  Move next(const Position& pos, Bitboard checkers, int side, MoveList& list, int* scores, const OrderContext& order,
            Exchange exchange) {
    if (first_) {
      Move m = first_;
      first_ = kNoMove;
      return m;
    }
    if (!generated_) {
      pos.generateMoves(checkers, side, list);
      generated_ = true;
      if (list.size == 0) return kNoMove;
      scoreMoves(list, scores, order, exchange);
    }
    for (;;) {
      if (index_ + 1 == list.size) return kNoMove;
      index_++;
      if (fixedLeft_ > 0)
        fixedLeft_--;
      else if (!quietsScored_)
        scoreQuiets(list, scores, order);
      Move m = takeScored(list, scores);
      if (m != skip_) return m;
    }
  }
  // The list index of the last move taken from the list (-1 before the first).
  int index() const { return index_; }
  bool generated() const { return generated_; }

 private:
  template <class Exchange>
  void scoreMoves(const MoveList& list, int* scores, const OrderContext& order, Exchange exchange) {
    for (int j = 0; j < list.size; j++) {
      Move m = list.moves[j];
      if (m.captured()) {
        int victim = pval[m.captured()], attacker = pval[m.piece()];
        int base = attacker > victim && exchange(m) < 0 ? kBadCaptureScore : kGoodCaptureScore;
        scores[j] = base + 16 * victim + order.history.captureScore(m);
      } else if (m.promotion() == QUEEN) {
        scores[j] = kPromotionScore;
      } else {
        scores[j] = m == order.killer    ? kKillerScore
                    : m == order.killer2 ? kKillerScore - 1
                    : m == order.counter ? kKillerScore - 2
                                         : 0;
      }
      fixedLeft_ += scores[j] > 0;
    }
  }
  // The quiet moves left (those of score zero) take their history scores.
  void scoreQuiets(const MoveList& list, int* scores, const OrderContext& order) {
    quietsScored_ = true;
    for (int j = index_; j < list.size; j++)
      if (scores[j] == 0) scores[j] = order.quietScore(list.moves[j]);
  }
  // Swaps the move of the highest fixed score left (the first of equals) to the index and returns it.
  Move takeScored(MoveList& list, int* scores) {
    int chosen = index_;
    for (int j = index_ + 1; j < list.size; j++)
      if (scores[j] > scores[chosen]) chosen = j;
    return swapToIndex(list, scores, chosen);
  }
  Move swapToIndex(MoveList& list, int* scores, int chosen) {
    Move r = list.moves[chosen];
    if (chosen != index_) {
      list.moves[chosen] = list.moves[index_];
      scores[chosen] = scores[index_];
    }
    return r;
  }

  Move first_;
  Move skip_;
  bool generated_ = false;
  int index_ = -1;
  int fixedLeft_ = 0;  // the moves with a fixed score above zero still in the list
  bool quietsScored_ = false;
};

}  // namespace quandrel
