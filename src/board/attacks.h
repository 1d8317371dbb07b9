// Attack and pin queries on the current position.
#pragma once

#include "board/position.h"

namespace quandrel {

inline bool attacked(int sq, int side) {
  Bitboard enemy = colorb[side ^ 1];
  Bitboard occ = colorb[0] | colorb[1];
  if (pcaps[side][sq] & pieceb[PAWN] & enemy) return true;
  if (nmoves[sq] & pieceb[KNIGHT] & enemy) return true;
  if (kmoves[sq] & pieceb[KING] & enemy) return true;
  Bitboard rq = (pieceb[ROOK] | pieceb[QUEEN]) & enemy;
  if (rankAtt(sq, occ) & rq) return true;
  if (fileAtt(sq, occ) & rq) return true;
  Bitboard bq = (pieceb[BISHOP] | pieceb[QUEEN]) & enemy;
  if (diag45Att(sq, occ) & bq) return true;
  if (diag135Att(sq, occ) & bq) return true;
  return false;
}

// Enemy knights, bishops, rooks and queens attacking sq.
inline Bitboard reach(int sq, int side) {
  Bitboard enemy = colorb[side ^ 1];
  Bitboard occ = colorb[0] | colorb[1];
  return ((nmoves[sq] & pieceb[KNIGHT]) | (rookAttacks(sq, occ) & (pieceb[ROOK] | pieceb[QUEEN])) |
          (bishopAttacks(sq, occ) & (pieceb[BISHOP] | pieceb[QUEEN]))) &
         enemy;
}

// Enemy pawns, knights, bishops, rooks and queens attacking sq (never the king).
inline Bitboard battacked(int sq, int side) {
  return (pcaps[side][sq] & pieceb[PAWN] & colorb[side ^ 1]) | reach(sq, side);
}

inline Bitboard pinnedPieces(int kingSq, int pinnerSide) {
  Bitboard occ = colorb[0] | colorb[1];
  Bitboard pinners = colorb[pinnerSide];
  Bitboard own = colorb[pinnerSide ^ 1];
  Bitboard result = 0;
  Bitboard r = (pieceb[ROOK] | pieceb[QUEEN]) & pinners &
               (rayXray(RankAttacks, kingSq, occ) | rayXray(FileAttacks, kingSq, occ));
  if (r) {
    Bitboard ka = rookAttacks(kingSq, occ) & own;
    while (r) result |= ka & rookAttacks(popLsb(r), occ);
  }
  Bitboard b = (pieceb[BISHOP] | pieceb[QUEEN]) & pinners &
               (rayXray(DiagonalAttacks, kingSq, occ) | rayXray(AntiDiagonalAttacks, kingSq, occ));
  if (b) {
    Bitboard ka = bishopAttacks(kingSq, occ) & own;
    while (b) result |= ka & bishopAttacks(popLsb(b), occ);
  }
  return result;
}

inline int getDir(int a, int b) {
  if (!((a ^ b) & 0x38)) return DIR_RANK;
  if (!((a ^ b) & 7)) return DIR_FILE;
  return ((b - a) % 9) == 0 ? DIR_DIAG45 : DIR_DIAG135;
}

}  // namespace quandrel
