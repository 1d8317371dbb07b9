// The classic search's move selection for its main search and quiescence, with its killer and
// history counts. The capture values serve the strong search's quiescence too.
#pragma once

#include "board/types.h"
#include "search/classic.h"

namespace quandrel {

// Ordering scores: every capture ranks above the killer, the killer above any history count.
inline constexpr int kKillerScore = 9900000;
// Captures by the captured piece, the cheaper victims first (PAWN, KNIGHT, ENP, BISHOP, ROOK, QUEEN).
inline constexpr int capval[8] = {
    0, kKillerScore + 1, kKillerScore + 2, 0, kKillerScore + 1, kKillerScore + 2, kKillerScore + 3, kKillerScore + 4};

// A move's ordering score is the highest of its capture value, the killer score and its
// history count. The first two stay fixed while the move's node is searched (the killer is a
// quiet move, of capture value 0); the history counts may grow in the nodes below.
inline int fixedOrderScore(Move m, Move killerMove) { return m == killerMove ? kKillerScore : capval[m.captured()]; }

// The index of the first move of the highest score in list[i..n), with the history counts as
// they are now (never negative, so a quiet move's capture value 0 changes nothing). With
// kWrite the fixed scores are written to scores as well; otherwise they are read from it.
template <bool kWrite>
inline int bestOrdered(const ClassicWorker& t, const Move* list, int* scores, int n, int i, Move killerMove) {
  int best = -kKillerScore, chosen = 0;
  for (int j = i; j < n; j++) {
    if constexpr (kWrite) scores[j] = fixedOrderScore(list[j], killerMove);
    int v = scores[j];
    int h = t.history[list[j].squares()];
    if (h > v) v = h;
    if (v > best) {
      best = v;
      chosen = j;
    }
  }
  return chosen;
}

// Swaps the best-ordered move of list[i..n) (and its fixed score) to index i and returns it.
// The first step of a node (i == 0) writes the fixed scores of the whole list; later steps
// read them.
inline Move pickMove(const ClassicWorker& t, Move* list, int* scores, int n, int i, int ply) {
  int chosen = i == 0 ? bestOrdered<true>(t, list, scores, n, i, t.killer[ply])
                      : bestOrdered<false>(t, list, scores, n, i, t.killer[ply]);
  Move r = list[chosen];
  if (chosen != i) {
    list[chosen] = list[i];
    scores[chosen] = scores[i];
  }
  return r;
}
// One selection step of the main search's ordering on its own, at any index.
inline Move pickMove(const ClassicWorker& t, Move* list, int n, int i, int ply) {
  int scores[kMaxMoves];
  for (int j = i; j < n; j++) scores[j] = fixedOrderScore(list[j], t.killer[ply]);
  return pickMove(t, list, scores, n, i, ply);
}

inline Move pickCapture(Move* list, int n, int i) {
  int best = capval[list[i].captured()], chosen = i;
  for (int j = i + 1; j < n; j++) {
    int v = capval[list[j].captured()];
    if (v > best) {
      best = v;
      chosen = j;
    }
  }
  Move r = list[chosen];
  if (chosen != i) list[chosen] = list[i];
  return r;
}

}  // namespace quandrel
