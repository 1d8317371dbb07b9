// Move selection for the main search and quiescence, with killers and history counts.
#pragma once

#include "board/types.h"

namespace quandrel {

inline constexpr int capval[8] = {0, 9900001, 9900002, 0, 9900001, 9900002, 9900003, 9900004};

extern Move killer[128];
extern int historyTable[4096];

inline Move pickMove(Move* list, int n, int i, int ply) {
  int best = -9900000, chosen = 0;
  Move k = killer[ply];
  for (int j = i; j < n; j++) {
    Move m = list[j];
    if (CAP(m) && capval[CAP(m)] > best) {
      best = capval[CAP(m)];
      chosen = j;
    }
    if (best < 9900000 && m == k) {
      best = 9900000;
      chosen = j;
    }
    if (historyTable[m & 4095] > best) {
      best = historyTable[m & 4095];
      chosen = j;
    }
  }
  Move r = list[chosen];
  if (chosen != i) list[chosen] = list[i];
  return r;
}

inline Move pickCapture(Move* list, int n, int i) {
  int best = capval[CAP(list[i])], chosen = i;
  for (int j = i + 1; j < n; j++) {
    int v = capval[CAP(list[j])];
    if (v > best) {
      best = v;
      chosen = j;
    }
  }
  Move r = list[chosen];
  if (chosen != i) list[chosen] = list[i];
  return r;
}

// After every game move: the killers move one ply towards the root, the counters drop to zero.
void ageOrdering();

}  // namespace quandrel
