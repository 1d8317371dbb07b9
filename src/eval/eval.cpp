#include "eval/eval.h"

#include <cstring>

#include "board/attacks.h"

namespace quandrel {

int pawnprg[2][64];
Bitboard pawnfile[2][64];
Bitboard pawnfree[2][64];
Bitboard pawnhelp[2][64];
int nmobil[64];
int kmobil[64];
int evalCount;

void clearPawnMasks() {
  std::memset(pawnprg, 0, sizeof pawnprg);
  std::memset(pawnfile, 0, sizeof pawnfile);
  std::memset(pawnfree, 0, sizeof pawnfree);
  std::memset(pawnhelp, 0, sizeof pawnhelp);
}

void initPawnMasks(int c, int s) {
  int rank = s >> 3, file = s & 7;
  pawnprg[c][s] = pawnrun[c == WHITE ? rank : 7 - rank];
  for (int t = 0; t < 64; t++) {
    int tf = t & 7, tr = t >> 3;
    int df = tf - file;
    if (df < -1 || df > 1) continue;
    int ahead = c == WHITE ? tr - rank : rank - tr;
    if (ahead > 0) {
      pawnfree[c][s] |= BIT[t];
      if (df == 0) pawnfile[c][s] |= BIT[t];
    } else if (df != 0 && ahead >= -1) {
      pawnhelp[c][s] |= BIT[t];
    }
  }
}

void initCentrality() {
  for (int s = 0; s < 64; s++) {
    int n = bitcnt(nmoves[s]);
    nmobil[s] = 6 * n - 6;
    kmobil[s] = (n / 2) * 2;
  }
}

int evalc(int c, int& pieceWeight) {
  int o = c ^ 1;
  int ownKing = kingpos[c];
  Bitboard kz = kmoves[kingpos[o]];
  Bitboard pinned = pinnedPieces(ownKing, o);
  Bitboard own = colorb[c];
  Bitboard ownPawns = own & pieceb[PAWN];
  Bitboard enemy = colorb[o];
  int S = 0, A = 0, weight = 0;

  if (ownPawns) {
    Bitboard empty = ~(colorb[0] | colorb[1]);
    Bitboard occ = ~empty;
    Bitboard enemyPawns = enemy & pieceb[PAWN];
    for (Bitboard b = ownPawns; b;) {
      int s = popLsb(b);
      int v = pawnprg[c][s];
      Bitboard caps = occ & pcaps[c][s];
      if (caps & kz) A += 16 * bitcnt(caps & kz);
      bool blocked = false;
      if (pinned & BIT[s]) {
        if (!(getDir(s, ownKing) & DIR_FILE)) blocked = true;
      } else if (caps & ownPawns) {
        v += 4 * bitcnt(caps & ownPawns);
      }
      if (!blocked && !(pmoves[c][s] & empty)) blocked = true;
      int e = blocked ? v - 8 : v + 8;
      if (pawnfile[c][s] & enemyPawns) {
        S += e;
        continue;
      }
      if (!(pawnfree[c][s] & enemyPawns)) e *= 2;
      if (!(pawnhelp[c][s] & ownPawns)) e -= 33;
      S += e;
    }
  }

  for (Bitboard b = own & pieceb[KNIGHT] & ~pinned; b;) {
    int s = popLsb(b);
    weight += 1;
    A += 16 * bitcnt(nmoves[s] & kz);
    S += nmobil[s];
  }
  for (Bitboard b = own & pieceb[KNIGHT] & pinned; b;) {
    int s = popLsb(b);
    weight += 1;
    A += 16 * bitcnt(nmoves[s] & kz);
  }

  colorb[o] ^= BIT[kingpos[o]];
  for (Bitboard b = own & pieceb[QUEEN] & ~pinned; b;) {
    int s = popLsb(b);
    weight += 4;
    Bitboard att = RATT1(s) | RATT2(s) | BATT3(s) | BATT4(s);
    A += 16 * bitcnt(att & kz);
    S += bitcnt(att);
  }
  colorb[o] ^= enemy & (pieceb[ROOK] | pieceb[QUEEN]);
  for (Bitboard b = own & pieceb[BISHOP] & ~pinned; b;) {
    int s = popLsb(b);
    weight += 1;
    Bitboard att = BATT3(s) | BATT4(s);
    A += 16 * bitcnt(att & kz);
    S += 8 * bitcnt(att);
  }
  colorb[o] ^= enemy & pieceb[ROOK];
  Bitboard ownRooks = own & pieceb[ROOK] & ~pinned;
  colorb[c] ^= ownRooks;
  for (Bitboard b = ownRooks; b;) {
    int s = popLsb(b);
    weight += 2;
    Bitboard att = RATT1(s) | RATT2(s);
    A += 16 * bitcnt(att & kz);
    S += 4 * bitcnt(att);
  }
  colorb[c] ^= ownRooks;

  for (Bitboard b = pinned & (pieceb[ROOK] | pieceb[QUEEN] | pieceb[BISHOP]); b;) {
    int s = popLsb(b);
    int p = identPiece(s);
    Bitboard att;
    if (p == BISHOP) {
      weight += 1;
      att = BATT3(s) | BATT4(s);
    } else if (p == ROOK) {
      weight += 2;
      att = RATT1(s) | RATT2(s);
    } else {
      weight += 4;
      att = RATT1(s) | RATT2(s) | BATT3(s) | BATT4(s);
    }
    A += 16 * bitcnt(att & kz);
    int d = getDir(s, ownKing) | p;
    if ((d & 10) == 10) S += bitcnt(RATT1(s));
    if ((d & 18) == 18) S += bitcnt(RATT2(s));
    if ((d & 33) == 33) S += bitcnt(BATT3(s));
    if ((d & 65) == 65) S += bitcnt(BATT4(s));
  }
  colorb[o] = enemy;

  if (weight == 1) {
    if (!ownPawns) S = -200;
    A /= 7;
    weight = 2;
  } else if (weight <= 6) {
    A = A * weight / 7;
    if (weight <= 1) weight = 2;
  }
  pieceWeight += weight;
  return S + A;
}

int eval(int side) {
  int a = 0, b = 0;
  int w = evalc(WHITE, a);
  int bl = evalc(BLACK, b);
  evalCount++;
  if (b <= 5) w += (6 - b) * kmobil[kingpos[WHITE]];
  if (a <= 5) bl += (6 - a) * kmobil[kingpos[BLACK]];
  return side == WHITE ? w - bl : bl - w;
}

}  // namespace quandrel
