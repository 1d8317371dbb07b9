#include "eval/eval.h"
#include "search/ordering.h"
#include "search/search.h"

namespace quandrel {

// No score: outside the range of every score.
inline constexpr int kNoScore = -2 * kMate;

int Worker::staticExchange(Move move) {
  int from = move.from(), to = move.to(), c = move.side();
  int gain[32];
  gain[0] = pval[move.captured()];
  int onTo = pval[move.piece()];
  Bitboard saved0 = pos.colors[0], saved1 = pos.colors[1];
  Bitboard rq = pos.pieces[ROOK] | pos.pieces[QUEEN], bq = pos.pieces[BISHOP] | pos.pieces[QUEEN];

  Bitboard occ = saved0 | saved1;
  Bitboard attackers = (pcaps[BLACK][to] & pos.pieces[PAWN] & pos.colors[WHITE]) |
                       (pcaps[WHITE][to] & pos.pieces[PAWN] & pos.colors[BLACK]) | (nmoves[to] & pos.pieces[KNIGHT]) |
                       (rookAttacks(to, occ) & rq) | (bishopAttacks(to, occ) & bq);
  pos.colors[c] ^= BIT[from];
  occ = pos.colors[0] | pos.colors[1];
  int p = move.piece();
  if (p != KNIGHT) {
    if (!((from ^ to) & 56) || !((from ^ to) & 7))
      attackers |= rookAttacks(to, occ) & rq;
    else
      attackers |= bishopAttacks(to, occ) & bq;
  }
  attackers &= occ;
  int k = 0;
  int u = c ^ 1;
  static constexpr int order[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
  while (attackers && k < 31) {
    int type = 0;
    Bitboard mine = 0;
    for (int t : order) {
      mine = attackers & pos.colors[u] & pos.pieces[t];
      if (mine) {
        type = t;
        break;
      }
    }
    if (!type) break;
    int sq = getLowestBit(mine);
    pos.colors[u] ^= BIT[sq];
    gain[k + 1] = onTo - gain[k];
    onTo = pval[type];
    k++;
    occ = pos.colors[0] | pos.colors[1];
    if (type == PAWN || type == BISHOP || type == QUEEN) attackers |= bishopAttacks(to, occ) & bq;
    if (type == ROOK || type == QUEEN) attackers |= rookAttacks(to, occ) & rq;
    attackers &= occ;
    u ^= 1;
  }
  for (int j = k; j >= 1; j--)
    if (gain[j] > -gain[j - 1]) gain[j - 1] = -gain[j];
  pos.colors[0] = saved0;
  pos.colors[1] = saved1;
  return gain[0];
}

// Captures and queen promotions only, or every evasion when in check. Out of check the side may
// stand pat; the evaluation is skipped when the pos.material alone lies the quiesce margin or more
// above beta (a cut-off) or below alpha (it cannot raise alpha). Out of check, a capture of
// a cheaper piece that loses pos.material in the exchange is left out. When no move reaches
// alpha the static score is returned.
int Worker::quiesce(Bitboard checkers, int side, int ply, int alpha, int beta) {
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
    makeMove(move, side);
    qnodes++;
    pollNode();
    Bitboard cc = pos.checkersOf(side ^ 1);
    int s = -quiesce(cc, side ^ 1, ply + 1, -beta, -alpha);
    unmakeMove(move, side);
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
