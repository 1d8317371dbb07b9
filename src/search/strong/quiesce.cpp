// The strong search's quiescence (search/strong/worker.h).
#include "search/ordering.h"
#include "search/search.h"
#include "search/strong/worker.h"

namespace quandrel {

namespace {
// No score: outside the range of every score.
constexpr int kNoStandPat = -2 * kMate;

// A capture left out of check's quiescence: of a cheaper piece, losing material by the exchange.
bool losesExchange(Worker& w, Move move) {
  return !move.promotion() && pval[move.piece()] > pval[move.captured()] && w.staticExchange(move) < 0;
}
}  // namespace

// Captures and queen promotions only, or every evasion when in check. Out of check the side may
// stand pat; the evaluation is skipped when the material alone lies the quiesce margin or more
// above beta (a cut-off) or below alpha (it cannot raise alpha), and captures that lose
// material by the exchange are left out. When no move reaches alpha the static score is
// returned.
int StrongWorker::quiesce(Bitboard checkers, int side, int ply, int alpha, int beta) {
  if (ply > seldepth) seldepth = ply;
  int material = side ? -pos.material : pos.material;
  if (ply == kMaxPly - 1) return eval(side) + material;
  int bestScore = -kMate;
  int standPat = kNoStandPat;
  MoveList& captures = lists[ply];
  if (checkers) {
    pos.generateCaptures(checkers, side, captures);
    if (captures.size == 0) return ply - kMate;
  } else if (material - params.quiesceMargin >= beta) {
    return beta;
  } else if (material + params.quiesceMargin > alpha) {
    Bitboard pinned = pos.pinnedOf(side);
    standPat = bestScore = eval(side) + material;
    if (standPat >= beta) return beta;
    if (standPat > alpha) alpha = standPat;
    pos.generateCaptures(0, side, captures, pinned);
  } else {
    pos.generateCaptures(0, side, captures);
  }
  for (int i = 0; i < captures.size; i++) {
    Move move = pickCapture(captures.moves, captures.size, i);
    if (!checkers && losesExchange(*this, move)) continue;
    makeMove(move, side);
    qnodes++;
    pollNode();
    int s = -quiesce(pos.checkersOf(side ^ 1), side ^ 1, ply + 1, -beta, -alpha);
    unmakeMove(move, side);
    if (s <= bestScore) continue;
    if (s > alpha) {
      if (s >= beta) return beta;
      alpha = s;
    }
    bestScore = s;
  }
  // No move reached alpha: the static score, unchanged by the moves taken back.
  if (bestScore < alpha) return standPat != kNoStandPat ? standPat : eval(side) + material;
  return bestScore;
}

}  // namespace quandrel
