// The classic search's quiescence (search/classic.h).
#include "eval/eval.h"
#include "search/classic.h"
#include "search/ordering.h"
#include "search/search.h"

namespace quandrel {

// No score: outside the range of every score.
inline constexpr int kNoScore = -2 * kMate;

// Captures and queen promotions only, or every evasion when in check. Out of check the side may
// stand pat; the evaluation is skipped when the pos.material alone lies the quiesce margin or more
// above beta (a cut-off) or below alpha (it cannot raise alpha). Out of check, a capture of
// a cheaper piece that loses pos.material in the exchange is left out. When no move reaches
// alpha the static score is returned.
int ClassicWorker::quiesce(Bitboard checkers, int side, int ply, int alpha, int beta) {
  if (ply > seldepth) seldepth = ply;
  int m = side ? -pos.material : pos.material;
  if (ply == kMaxPly - 1) return eval(side) + m;
  int w = -kMate;
  int standPat = kNoScore;  // the static score once evaluated, for the end
  MoveList& list = lists[ply];
  if (!checkers) {
    if (m - params.quiesceMargin >= beta) return beta;
    if (m + params.quiesceMargin > alpha) {
      Bitboard pinned;
      int s = eval(side, pinned) + m;
      standPat = s;
      w = s;
      if (s >= beta) return beta;
      if (s > alpha) alpha = s;
      pos.generateCaptures(0, side, list, pinned);
    } else {
      pos.generateCaptures(0, side, list);
    }
  } else {
    pos.generateCaptures(checkers, side, list);
    if (list.size == 0) return ply - kMate;
  }
  for (int i = 0; i < list.size; i++) {
    Move move = pickCapture(list.moves, list.size, i);
    if (!checkers && !move.promotion() && pval[move.piece()] > pval[move.captured()] && staticExchange(move) < 0)
      continue;
    pos.makeMove(move, side);
    qnodes++;
    pollNode();
    Bitboard cc = pos.checkersOf(side ^ 1);
    int s = -quiesce(cc, side ^ 1, ply + 1, -beta, -alpha);
    pos.unmakeMove(move, side);
    if (s > w) {
      if (s > alpha) {
        if (s >= beta) return beta;
        alpha = s;
      }
      w = s;
    }
  }
  // No move reached alpha: the static score, unchanged by the moves taken back.
  if (w < alpha) return standPat != kNoScore ? standPat : eval(side) + m;
  return w;
}

}  // namespace quandrel
