// The static exchange evaluation both searches order and prune captures with.
#include "search/worker.h"

namespace quandrel {

// Plays out the captures on the target square, cheapest attacker first, and returns the mover's
// balance in pval units. Only pos.colors changes meanwhile, so pos.pieces still lists spent pieces
// and attackers must be masked with occ.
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
    // On a shared rank or file the mover may uncover a rook or queen behind it, otherwise a bishop
    // or queen.
    if (!((from ^ to) & 56) || !((from ^ to) & 7))
      attackers |= rookAttacks(to, occ) & rq;
    else
      attackers |= bishopAttacks(to, occ) & bq;
  }
  attackers &= occ;
  int k = 0;
  int u = c ^ 1;
  static constexpr int order[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
  // The bound on k keeps gain[k + 1] inside the array. Kings are not in order, so they never
  // recapture.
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
  // Folds back from the last capture, as either side may decline to go on. With pawn 1 and knight
  // 3, a knight taking a pawn guarded by a pawn has gains 1 and 2, and gain[0] becomes -2.
  for (int j = k; j >= 1; j--)
    if (gain[j] > -gain[j - 1]) gain[j - 1] = -gain[j];
  pos.colors[0] = saved0;
  pos.colors[1] = saved1;
  return gain[0];
}

}  // namespace quandrel
