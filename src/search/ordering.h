// Move selection for the main search and quiescence, with killers and history counts.
#pragma once

#include "board/types.h"
#include "search/thread.h"

namespace quandrel {

// Ordering scores: every capture ranks above the killer, the killer above any history count.
inline constexpr int kKillerScore = 9900000;
// Captures by the captured piece, the cheaper victims first (PAWN, KNIGHT, ENP, BISHOP, ROOK, QUEEN).
inline constexpr int capval[8] = {
    0, kKillerScore + 1, kKillerScore + 2, 0, kKillerScore + 1, kKillerScore + 2, kKillerScore + 3, kKillerScore + 4};

// Swaps the best-ordered move of list[i..n) to index i and returns it: the first move of the
// highest score, a move's score being the highest of its capture value, the killer score and
// its history count (never negative, so a quiet move's capture value 0 changes nothing).
inline Move pickMove(const SearchThread& t, Move* list, int n, int i, int ply) {
  int best = -kKillerScore, chosen = 0;
  Move k = t.killer[ply];
  for (int j = i; j < n; j++) {
    Move m = list[j];
    // The killer is a quiet move (of capture value 0).
    int v = m == k ? kKillerScore : capval[CAP(m)];
    if (t.historyTable[m & kHistoryMask] > v) v = t.historyTable[m & kHistoryMask];
    if (v > best) {
      best = v;
      chosen = j;
    }
  }
  Move r = list[chosen];
  if (chosen != i) list[chosen] = list[i];
  return r;
}
inline Move pickMove(Move* list, int n, int i, int ply) { return pickMove(mainSearch, list, n, i, ply); }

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
void ageOrdering(SearchThread& t = mainSearch);

}  // namespace quandrel
