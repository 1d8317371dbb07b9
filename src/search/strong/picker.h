// The strong search's move order at a node, in stages: the first move (the table's, or the
// last iteration's best at the root), then the list, generated when it is first needed. The
// list's moves with a fixed score come first, best first: captures that lose no material by
// the exchange and queen promotions (by victim, then the cheapest attacker), the two killers,
// the losing captures; then the quiet moves by their history count as it stands when each is
// taken. The first move is not taken again from the list.
#pragma once

#include "board/position.h"
#include "search/strong/history.h"

namespace quandrel {

class StrongPicker {
 public:
  // Every fixed score lies above every history count (StrongHistory::kLimit).
  static constexpr int kKillerScore = 9900000;
  static constexpr int kLosingCaptureScore = kKillerScore / 2;
  static_assert(kLosingCaptureScore - 1000 > StrongHistory::kLimit, "history counts stay below the fixed scores");

  StrongPicker(Move first, Move skip) : first_(first), skip_(skip) {}

  // The next move, kNoMove after the last one (or when the node has no legal move: the list
  // is then empty). scores is the node's row of fixed scores; exchange(move) the static
  // exchange of a capture.
  template <class Exchange>
  Move next(Position& pos, Bitboard checkers, int side, MoveList& list, int* scores, const StrongHistory& history,
            int ply, Exchange exchange) {
    if (first_) {
      Move m = first_;
      first_ = kNoMove;
      return m;
    }
    if (!generated_) {
      pos.generateMoves(checkers, side, list);
      generated_ = true;
      if (list.size == 0) return kNoMove;
      scoreMoves(list, scores, history, ply, exchange);
    }
    for (;;) {
      if (index_ + 1 == list.size) return kNoMove;
      index_++;
      Move m = scoredLeft_ > 0 ? takeScored(list, scores) : takeQuiet(list, history);
      if (m != skip_) return m;
    }
  }
  // The list index of the last move taken from the list (-1 before the first).
  int index() const { return index_; }
  bool generated() const { return generated_; }

 private:
  template <class Exchange>
  void scoreMoves(const MoveList& list, int* scores, const StrongHistory& history, int ply, Exchange exchange) {
    Move killer = history.killer(ply), killer2 = history.secondKiller(ply);
    for (int j = 0; j < list.size; j++) {
      Move m = list.moves[j];
      int victim = pval[m.captured()], attacker = pval[m.piece()];
      if (m.captured())
        scores[j] = attacker > victim && exchange(m) < 0 ? kLosingCaptureScore + victim - attacker / 10
                                                         : kKillerScore + 1000 + 10 * victim - attacker / 10;
      else if (m.promotion() == QUEEN)
        scores[j] = kKillerScore + 500;
      else
        scores[j] = m == killer ? kKillerScore : m == killer2 ? kKillerScore - 1 : 0;
      scoredLeft_ += scores[j] > 0;
    }
  }
  // Swaps the move of the highest fixed score (the first of equals) to the index and returns it.
  Move takeScored(MoveList& list, int* scores) {
    int chosen = index_;
    for (int j = index_ + 1; j < list.size; j++)
      if (scores[j] > scores[chosen]) chosen = j;
    scoredLeft_--;
    return swapToIndex(list, scores, chosen);
  }
  // The same by the history count, once only quiet moves are left.
  Move takeQuiet(MoveList& list, const StrongHistory& history) {
    int chosen = index_, best = history.score(list.moves[index_]);
    for (int j = index_ + 1; j < list.size; j++) {
      int h = history.score(list.moves[j]);
      if (h > best) {
        best = h;
        chosen = j;
      }
    }
    Move r = list.moves[chosen];
    list.moves[chosen] = list.moves[index_];
    return r;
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
  int scoredLeft_ = 0;  // the moves with a fixed score still in the list
};

}  // namespace quandrel
