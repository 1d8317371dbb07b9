// The strong search's move order at a node, in stages: the first move (the table's, or the
// last iteration's best at the root), then the list, generated when it is first needed. The
// list's moves with a fixed score come first, best first: captures that lose no material by
// the exchange and queen promotions (by victim and capture history), the two killers and the
// counter move of the previous move; then the quiet moves by their butterfly and
// continuation counts as they stand when each is taken; the losing captures last. The first
// move is not taken again from the list.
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
  static constexpr int kGoodCaptureScore = 1 << 20;
  static constexpr int kPromotionScore = kGoodCaptureScore - 2 * kHistoryMax;
  static constexpr int kKillerScore = kPromotionScore / 2;
  static constexpr int kBadCaptureScore = -kGoodCaptureScore;
  static_assert(kPromotionScore > kKillerScore && kKillerScore > 2, "the stages do not overlap");

  StrongPicker(Move first, Move skip) : first_(first), skip_(skip) {}

  // The next move, kNoMove after the last one (or when the node has no legal move: the list
  // is then empty). scores is the node's row of fixed scores; exchange(move) the static
  // exchange of a capture.
  template <class Exchange>
  Move next(Position& pos, Bitboard checkers, int side, MoveList& list, int* scores, const OrderContext& order,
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
      Move m;
      if (fixedLeft_ > 0) {
        fixedLeft_--;
        m = takeScored(list, scores);
      } else if (quietLeft_ > 0) {
        quietLeft_--;
        m = takeQuiet(list, scores, order);
      } else {
        m = takeScored(list, scores);
      }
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
      quietLeft_ += scores[j] == 0;
    }
  }
  // Swaps the move of the highest fixed score left (the first of equals) to the index and returns it.
  Move takeScored(MoveList& list, int* scores) {
    int chosen = index_;
    for (int j = index_ + 1; j < list.size; j++)
      if (scores[j] > scores[chosen]) chosen = j;
    return swapToIndex(list, scores, chosen);
  }
  // The same among the quiet moves left, by their history counts.
  Move takeQuiet(MoveList& list, int* scores, const OrderContext& order) {
    int chosen = -1, best = 0;
    for (int j = index_; j < list.size; j++) {
      if (scores[j] != 0) continue;
      int h = order.quietScore(list.moves[j]);
      if (chosen < 0 || h > best) {
        best = h;
        chosen = j;
      }
    }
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
  int quietLeft_ = 0;  // the quiet moves still in the list
};

}  // namespace quandrel
