// The strong search's late move reductions: about ln(depth) * ln(index) / 2 plies, from depth
// 3 and the second move on, one ply less at PV nodes, leaving at least one ply to search.
#pragma once

#include <cmath>

#include "board/position.h"

namespace quandrel {

class LateReductions {
 public:
  static constexpr int kMinDepth = 3;

  LateReductions() {
    double logOf[kMaxMoves + 1];  // logOf[n] = ln(n), worked out once each (kMaxPly <= kMaxMoves)
    for (int n = 1; n <= kMaxMoves; n++) logOf[n] = std::log(n);
    for (int d = kMinDepth; d < kMaxPly; d++)
      for (int i = 1; i < kMaxMoves; i++) r_[d][i] = static_cast<int>(0.5 + logOf[d] * logOf[i + 1] / 2.0);
  }
  // The reduction of the move at this index of a node of this depth (at least kMinDepth).
  int of(int depth, int index, bool pvNode) const {
    int r = r_[depth][index] - (pvNode ? 1 : 0);
    return r > depth - 2 ? depth - 2 : r;
  }

 private:
  int r_[kMaxPly][kMaxMoves] = {};
};

inline const LateReductions kLateReductions;

}  // namespace quandrel
