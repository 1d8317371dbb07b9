#include "eval/eval.h"

#include <cstring>
#include <initializer_list>

#include "board/position.h"

namespace quandrel {

int pawnprg[2][64];
Bitboard pawnfile[2][64];
Bitboard pawnfree[2][64];
Bitboard pawnhelp[2][64];
int nmobil[64];
int kmobil[64];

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

void initEvalTables() {
  clearPawnMasks();
  for (int c : {WHITE, BLACK})
    for (int s = 0; s < 64; s++) initPawnMasks(c, s);
  initCentrality();
}

namespace {
constexpr int kKingZoneAttack = 16;                     // per attacked square next to the enemy king
constexpr int kWeight[8] = {0, 0, 1, 0, 0, 1, 2, 4};    // knight and bishop 1, rook 2, queen 4
constexpr int kMobility[8] = {0, 0, 0, 0, 0, 8, 4, 1};  // per attacked square: bishop 8, rook 4, queen 1
// Piece code bits: ROOK and QUEEN move straight, BISHOP and QUEEN diagonally.
constexpr int kStraight = 2;
constexpr int kDiagonal = 1;

// Squares a bishop, rook or queen on s attacks on the board occ.
inline Bitboard sliderAttacks(Bitboard occ, int p, int s) {
  if (p == BISHOP) return bishopAttacks(s, occ);
  if (p == ROOK) return rookAttacks(s, occ);
  return queenAttacks(s, occ);
}

// The knights in b: weight, king-zone attacks and, when mobile, mobility.
inline void addKnights(Bitboard b, bool mobile, Bitboard kz, int& S, int& A, int& weight) {
  while (b) {
    int s = popLsb(b);
    weight += kWeight[KNIGHT];
    A += kKingZoneAttack * bitcnt(nmoves[s] & kz);
    if (mobile) S += nmobil[s];
  }
}

// The unpinned sliders of type p in b, seeing along the board occ: weight, king-zone attacks
// and mobility.
inline void addSliders(Bitboard occ, Bitboard b, int p, Bitboard kz, int& S, int& A, int& weight) {
  while (b) {
    int s = popLsb(b);
    weight += kWeight[p];
    Bitboard att = sliderAttacks(occ, p, s);
    A += kKingZoneAttack * bitcnt(att & kz);
    S += kMobility[p] * bitcnt(att);
  }
}
// The pawns of side c: their advance (pawnprg), a pawn that guards another (+4 for each), a
// blocked pawn (-8, else +8) and, for a pawn no enemy pawn stands in front of, twice that when
// none can stop it, and -33 when no own pawn beside or behind can support it. A pawn that
// attacks the squares next to the enemy king counts in A.
inline void addPawns(const Position& pos, int c, int ownKing, Bitboard kz, Bitboard pinned, int& S, int& A) {
  Bitboard ownPawns = pos.colors[c] & pos.pieces[PAWN];
  Bitboard empty = ~(pos.colors[0] | pos.colors[1]);
  Bitboard occ = ~empty;
  Bitboard enemyPawns = pos.colors[c ^ 1] & pos.pieces[PAWN];
  for (Bitboard b = ownPawns; b;) {
    int s = popLsb(b);
    int v = pawnprg[c][s];
    Bitboard caps = occ & pcaps[c][s];
    if (caps & kz) A += kKingZoneAttack * bitcnt(caps & kz);
    bool blocked = false;
    if (pinned & BIT[s]) {
      if (!(getDir(s, ownKing) & FileLine)) blocked = true;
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

// A pinned slider presses on the king zone as any other, but moves only along the pin line.
inline void addPinnedSliders(const Position& pos, Bitboard pinned, int ownKing, Bitboard throughQueens, Bitboard kz,
                             int& S, int& A, int& weight) {
  for (Bitboard b = pinned & (pos.pieces[ROOK] | pos.pieces[QUEEN] | pos.pieces[BISHOP]); b;) {
    int s = popLsb(b);
    int p = pos.pieceOn(s);
    weight += kWeight[p];
    A += kKingZoneAttack * bitcnt(sliderAttacks(throughQueens, p, s) & kz);
    int d = getDir(s, ownKing) | p;
    if ((d & (RankLine | kStraight)) == (RankLine | kStraight)) S += bitcnt(rankAtt(s, throughQueens));
    if ((d & (FileLine | kStraight)) == (FileLine | kStraight)) S += bitcnt(fileAtt(s, throughQueens));
    if ((d & (DiagonalLine | kDiagonal)) == (DiagonalLine | kDiagonal)) S += bitcnt(diag45Att(s, throughQueens));
    if ((d & (AntiDiagonalLine | kDiagonal)) == (AntiDiagonalLine | kDiagonal))
      S += bitcnt(diag135Att(s, throughQueens));
  }
}
}  // namespace

// The terms of side c: pawn structure (S), mobility (S) and attacks on the squares next to the
// enemy king (A, scaled down when few pieces are left). Adds the side's piece weight to
// pieceWeight, which decides how far the enemy king is drawn to the centre.
int evalc(const Position& pos, int c, int& pieceWeight, Bitboard& pinned) {
  int o = c ^ 1;
  int ownKing = pos.kingSquare[c];
  Bitboard kz = kmoves[pos.kingSquare[o]];
  pinned = pos.pinnedPieces(ownKing, o);
  Bitboard own = pos.colors[c];
  Bitboard ownPawns = own & pos.pieces[PAWN];
  Bitboard enemy = pos.colors[o];
  int S = 0, A = 0, weight = 0;

  if (ownPawns) addPawns(pos, c, ownKing, kz, pinned, S, A);

  addKnights(own & pos.pieces[KNIGHT] & ~pinned, true, kz, S, A, weight);
  addKnights(own & pos.pieces[KNIGHT] & pinned, false, kz, S, A, weight);  // a pinned knight has no move

  // Sliders see through the enemy king; bishops also through enemy rooks and queens, rooks
  // through enemy queens and their own rooks, pinned sliders through enemy queens.
  Bitboard enemyQueens = enemy & pos.pieces[QUEEN];
  Bitboard throughKing = pos.occupied() ^ BIT[pos.kingSquare[o]];
  Bitboard throughQueens = throughKing ^ enemyQueens;
  addSliders(throughKing, own & pos.pieces[QUEEN] & ~pinned, QUEEN, kz, S, A, weight);
  addSliders(throughQueens ^ (enemy & pos.pieces[ROOK]), own & pos.pieces[BISHOP] & ~pinned, BISHOP, kz, S, A, weight);
  Bitboard ownRooks = own & pos.pieces[ROOK] & ~pinned;
  addSliders(throughQueens ^ ownRooks, ownRooks, ROOK, kz, S, A, weight);

  addPinnedSliders(pos, pinned, ownKing, throughQueens, kz, S, A, weight);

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

int evalc(const Position& pos, int c, int& pieceWeight) {
  Bitboard pinned;
  return evalc(pos, c, pieceWeight, pinned);
}

int eval(const Position& pos, int side, Bitboard& sidePinned) {
  int a = 0, b = 0;
  Bitboard pinned[2];
  int w = evalc(pos, WHITE, a, pinned[WHITE]);
  int bl = evalc(pos, BLACK, b, pinned[BLACK]);
  if (b <= 5) w += (6 - b) * kmobil[pos.kingSquare[WHITE]];
  if (a <= 5) bl += (6 - a) * kmobil[pos.kingSquare[BLACK]];
  sidePinned = pinned[side];
  return side == WHITE ? w - bl : bl - w;
}

int eval(const Position& pos, int side) {
  Bitboard pinned;
  return eval(pos, side, pinned);
}

}  // namespace quandrel
