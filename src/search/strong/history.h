// The strong search's memory of cut-offs: two killers per ply and a history of quiet moves by
// their from and to squares, each cut-off adding depth * depth, halved after every game move.
#pragma once

#include "board/types.h"

namespace quandrel {

class StrongHistory {
 public:
  static constexpr int kKillerSlots = 128;   // per ply, aged towards the root after a game move
  static constexpr int kHistorySize = 4096;  // indexed by Move::squares
  // A count above this halves the whole history, so that it stays below the scores of the
  // captures and killers in the move order (search/strong/picker.h).
  static constexpr int kLimit = 1 << 22;

  Move killer(int ply) const { return killer_[ply]; }
  Move secondKiller(int ply) const { return killer2_[ply]; }
  int score(Move m) const { return history_[m.squares()]; }

  // A quiet move that cut off at a node of this depth and ply.
  void cutoff(Move move, int depth, int ply) {
    if (killer_[ply] != move) killer2_[ply] = killer_[ply];
    killer_[ply] = move;
    if ((history_[move.squares()] += depth * depth) > kLimit)
      for (int& h : history_) h /= 2;
  }
  // After every game move: the killers move one ply towards the root, the counts halve.
  void age() {
    for (int k = 0; k < kKillerSlots - 1; k++) {
      killer_[k] = killer_[k + 1];
      killer2_[k] = killer2_[k + 1];
    }
    for (int& h : history_) h /= 2;
  }
  void clear() {
    for (Move& k : killer_) k = kNoMove;
    for (Move& k : killer2_) k = kNoMove;
    for (int& h : history_) h = 0;
  }

 private:
  Move killer_[kKillerSlots];
  Move killer2_[kKillerSlots];
  int history_[kHistorySize];
};

}  // namespace quandrel
