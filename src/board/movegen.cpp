#include "board/movegen.h"

#include <array>

namespace quandrel {

namespace {
inline bool onPromotionRank(int s, int side) { return (s >> 3) == (side == WHITE ? 6 : 1); }
inline bool onStartRank(int s, int side) { return (s >> 3) == (side == WHITE ? 1 : 6); }
}  // namespace

// The generator either lists the moves (kCount false) or, for perft's last ply, only counts
// them: a set of targets then adds its size at once.
template <bool kCount>
inline void Board::add(int ply, Move m) {
  if constexpr (kCount) {
    movenum[ply]++;
  } else {
    movelist[ply][movenum[ply]++] = m;
  }
}

template <bool kCount>
inline void Board::registerCaps(int ply, Move base, Bitboard targets) {
  if constexpr (kCount) {
    movenum[ply] += bitcnt(targets);
    return;
  }
  while (targets) {
    int t = popLsb(targets);
    add<false>(ply, base | (t << 6) | (identPiece(t) << 19));
  }
}

template <bool kCount>
inline void Board::registerMoves(int ply, Move base, Bitboard captures, Bitboard quiets) {
  registerCaps<kCount>(ply, base, captures);
  if constexpr (kCount) {
    movenum[ply] += bitcnt(quiets);
    return;
  }
  while (quiets) add<false>(ply, base | (popLsb(quiets) << 6));
}

template <bool kCount>
inline void Board::registerProms(int ply, int from, int side, Bitboard captures, Bitboard quiets) {
  if constexpr (kCount) {
    movenum[ply] += 4 * (bitcnt(captures) + bitcnt(quiets));
    return;
  }
  Move base = from | (PAWN << 15) | (side << 18);
  while (captures) {
    int t = popLsb(captures);
    Move m = base | (t << 6) | (identPiece(t) << 19);
    add<false>(ply, m | (QUEEN << 12));
    add<false>(ply, m | (KNIGHT << 12));
    add<false>(ply, m | (ROOK << 12));
    add<false>(ply, m | (BISHOP << 12));
  }
  while (quiets) {
    Move m = base | (popLsb(quiets) << 6);
    add<false>(ply, m | (QUEEN << 12));
    add<false>(ply, m | (KNIGHT << 12));
    add<false>(ply, m | (ROOK << 12));
    add<false>(ply, m | (BISHOP << 12));
  }
}

template <bool kCount>
inline void Board::registerKing(int ply, Move base, Bitboard captures, Bitboard quiets, int side) {
  while (captures) {
    int t = popLsb(captures);
    if (!attacked(t, side)) add<kCount>(ply, base | (t << 6) | (identPiece(t) << 19));
  }
  while (quiets) {
    int t = popLsb(quiets);
    if (!attacked(t, side)) add<kCount>(ply, base | (t << 6));
  }
}

// An en-passant capture by the pawn on s is legal unless taking the captured pawn off
// the rank leaves the own king between the nearest pieces with an enemy rook or queen.
inline bool Board::enPassantAllowed(int s, int e, int k, Bitboard occ, Bitboard enemy) const {
  Bitboard occ2 = occ & ~BIT[e ^ 8];
  Bitboard nearSq = rankAtt(s, occ2) & occ2;
  return !((nearSq & BIT[k]) && (nearSq & enemy & (pieceb[ROOK] | pieceb[QUEEN])));
}

// The en-passant square usable by a pawn pinned along a diagonal.
inline Bitboard Board::pinnedEnPassant(int side) const {
  int e = ENPASS();
  if (e && (e >> 3) == (side == WHITE ? 5 : 2)) return BIT[e];
  return 0;
}

// Attacks of a pinned slider along its pin line; empty when it cannot move along it.
inline Bitboard Board::pinLineAttacks(int s, int k, Bitboard occ) const {
  int c = getDir(s, k) | identPiece(s);
  if ((c & 10) == 10) return rankAtt(s, occ);
  if ((c & 18) == 18) return fileAtt(s, occ);
  if ((c & 33) == 33) return diag45Att(s, occ);
  if ((c & 65) == 65) return diag135Att(s, occ);
  return 0;
}

template <bool kCount>
inline void Board::addCastling(int ply, int s, int side, Bitboard occ) {
  if (side == WHITE) {
    if ((flags & 64) && s == 7 && (rankAtt(7, occ) & BIT[5]) && !(occ & BIT[5]) && !attacked(5, WHITE) &&
        !attacked(6, WHITE))
      add<kCount>(ply, 4 | (6 << 6) | (KING << 15));
    if ((flags & 256) && s == 0 && (rankAtt(0, occ) & BIT[3]) && !(occ & BIT[3]) && !attacked(3, WHITE) &&
        !attacked(2, WHITE))
      add<kCount>(ply, 4 | (2 << 6) | (KING << 15));
  } else {
    if ((flags & 128) && s == 63 && (rankAtt(63, occ) & BIT[61]) && !(occ & BIT[61]) && !attacked(61, BLACK) &&
        !attacked(62, BLACK))
      add<kCount>(ply, 60 | (62 << 6) | (KING << 15) | (1 << 18));
    if ((flags & 512) && s == 56 && (rankAtt(56, occ) & BIT[59]) && !(occ & BIT[59]) && !attacked(59, BLACK) &&
        !attacked(58, BLACK))
      add<kCount>(ply, 60 | (58 << 6) | (KING << 15) | (1 << 18));
  }
}

template <bool kCount>
void Board::checkEvasions(Bitboard checkers, Bitboard notPinned, int side, int ply) {
  Bitboard own = colorb[side], enemy = colorb[side ^ 1];
  Bitboard occ = own | enemy, empty = ~occ;
  int k = kingpos[side];
  int n = bitcnt(checkers);
  colorb[side] ^= BIT[k];
  registerKing<kCount>(ply, k | (KING << 15) | (side << 18), kmoves[k] & enemy, kmoves[k] & empty, side);
  colorb[side] ^= BIT[k];
  if (n > 1) return;

  int c = getLowestBit(checkers);
  Bitboard capturers = notPinned & ((pieceb[PAWN] & own & pcaps[side ^ 1][c]) | reach(c, side ^ 1));
  while (capturers) {
    int s = popLsb(capturers);
    int p = identPiece(s);
    if (p == PAWN && onPromotionRank(s, side)) {
      registerProms<kCount>(ply, s, side, BIT[c], 0);
    } else {
      add<kCount>(ply, s | (p << 15) | (side << 18) | (c << 6) | (identPiece(c) << 19));
    }
  }
  int e = ENPASS();
  if (e && (checkers & pieceb[PAWN])) {
    Bitboard pawns = notPinned & pieceb[PAWN] & own & pcaps[side ^ 1][e];
    while (pawns) {
      int s = popLsb(pawns);
      registerMoves<kCount>(ply, s | (PAWN << 15) | (side << 18), BIT[e], 0);
    }
  }
  if (checkers & (kmoves[k] | nmoves[k])) return;

  int d = getDir(k, c);
  int section = d == DIR_RANK     ? RankAttacks
                : d == DIR_FILE   ? FileAttacks
                : d == DIR_DIAG45 ? DiagonalAttacks
                                  : AntiDiagonalAttacks;
  Bitboard between = rayAttacks(section, k, occ) & rayAttacks(section, c, occ) & empty;
  Bitboard myPawns = pieceb[PAWN] & own & notPinned;
  while (between) {
    int b = popLsb(between);
    Bitboard blockers = notPinned & reach(b, side ^ 1);
    while (blockers) {
      int s = popLsb(blockers);
      add<kCount>(ply, s | (identPiece(s) << 15) | (side << 18) | (b << 6));
    }
    int p = side == WHITE ? b - 8 : b + 8;
    if (p >= 0 && p <= 63 && (myPawns & BIT[p])) {
      if (onPromotionRank(p, side)) {
        registerProms<kCount>(ply, p, side, 0, BIT[b]);
      } else {
        add<kCount>(ply, p | (PAWN << 15) | (side << 18) | (b << 6));
      }
    }
    if (side == WHITE) {
      if ((b >> 3) == 3 && !(occ & BIT[b - 8]) && (myPawns & BIT[b - 16]))
        add<kCount>(ply, (b - 16) | (PAWN << 15) | (b << 6));
    } else {
      if ((b >> 3) == 4 && !(occ & BIT[b + 8]) && (myPawns & BIT[b + 16]))
        add<kCount>(ply, (b + 16) | (PAWN << 15) | (1 << 18) | (b << 6));
    }
  }
}

// The one generator behind generateMoves, generateCaps and countMoves. With kCaptures it
// keeps the captures and the queen promotions only. The order of the moves is part of the
// search (move ordering breaks ties by it), so each kind keeps its own order of the piece
// loops. With kCount it only counts the moves (perft's last ply).
template <bool kCaptures, bool kCount>
void Board::generate(Bitboard checkers, int side, int ply, Bitboard pinned) {
  int k = kingpos[side];
  movenum[ply] = 0;
  if (checkers) {
    checkEvasions<kCount>(checkers, ~pinned, side, ply);
    return;
  }
  Bitboard own = colorb[side], enemy = colorb[side ^ 1];
  Bitboard occ = own | enemy, empty = ~occ;
  Bitboard quietTargets = kCaptures ? 0 : empty;
  int e = ENPASS();

  auto promotions = [&](int s, Bitboard captures, Bitboard push) {
    if constexpr (kCaptures)
      registerMoves<kCount>(ply, s | (PAWN << 15) | (QUEEN << 12) | (side << 18), captures, push);
    else
      registerProms<kCount>(ply, s, side, captures, push);
  };
  auto doubleStep = [&](int s, Bitboard push) {
    if (!kCaptures && push && onStartRank(s, side)) push |= pmoves[side][side == WHITE ? s + 8 : s - 8] & empty;
    return push;
  };
  auto pieces = [&](int piece) {
    for (Bitboard b = pieceb[piece] & own & ~pinned; b;) {
      int s = popLsb(b);
      Bitboard a = piece == KNIGHT   ? nmoves[s]
                   : piece == BISHOP ? bishopAttacks(s, occ)
                   : piece == ROOK   ? rookAttacks(s, occ)
                                     : queenAttacks(s, occ);
      registerMoves<kCount>(ply, s | (piece << 15) | (side << 18), a & enemy, a & quietTargets);
      if (!kCaptures && piece == ROOK && CASTLE()) addCastling<kCount>(ply, s, side, occ);
    }
  };

  registerKing<kCount>(ply, k | (KING << 15) | (side << 18), kmoves[k] & enemy, kmoves[k] & quietTargets, side);

  Bitboard pawns = pieceb[PAWN] & own;
  for (Bitboard b = pawns & ~pinned; b;) {
    int s = popLsb(b);
    Bitboard captures = pcaps[side][s] & enemy;
    Bitboard push = pmoves[side][s] & empty;
    if (onPromotionRank(s, side)) {
      promotions(s, captures, push);
      continue;
    }
    push = doubleStep(s, push);
    if (e && (pcaps[side][s] & BIT[e]) && enPassantAllowed(s, e, k, occ, enemy)) captures |= BIT[e];
    registerMoves<kCount>(ply, s | (PAWN << 15) | (side << 18), captures, push & quietTargets);
  }
  for (Bitboard b = pawns & pinned; b;) {
    int s = popLsb(b);
    int d = getDir(s, k);
    Bitboard captures = 0, push = 0;
    if (d == DIR_RANK) continue;
    if (d == DIR_FILE) {
      push = doubleStep(s, pmoves[side][s] & empty);
    } else {
      captures = (enemy | pinnedEnPassant(side)) & pcaps[side][(d == DIR_DIAG45 ? 64 : 128) + s];
    }
    if (onPromotionRank(s, side)) {
      promotions(s, captures, push);
    } else {
      registerMoves<kCount>(ply, s | (PAWN << 15) | (side << 18), captures, push & quietTargets);
    }
  }
  pieces(KNIGHT);
  for (int piece : kCaptures ? std::array{BISHOP, ROOK} : std::array{ROOK, BISHOP}) pieces(piece);
  pieces(QUEEN);
  for (Bitboard b = (pieceb[BISHOP] | pieceb[ROOK] | pieceb[QUEEN]) & pinned; b;) {
    int s = popLsb(b);
    Bitboard a = pinLineAttacks(s, k, occ);
    registerMoves<kCount>(ply, s | (identPiece(s) << 15) | (side << 18), a & enemy, a & quietTargets);
  }
}

void Board::generateCheckEsc(Bitboard checkers, Bitboard notPinned, int side, int ply) {
  checkEvasions<false>(checkers, notPinned, side, ply);
}

bool Board::isLegalMove(Move m, int side) {
  int from = FROM(m), to = TO(m), piece = PIECE(m), cap = CAP(m), prom = PROM(m);
  Bitboard own = colorb[side], enemy = colorb[side ^ 1], occ = own | enemy;
  if (!m || ONMV(m) != side || (m >> 22) || piece == ENP || !piece) return false;
  if (!(pieceb[piece] & own & BIT[from]) || (own & BIT[to])) return false;
  int e = ENPASS();
  bool enPassant = cap == ENP;
  if (enPassant) {
    if (piece != PAWN || !e || to != e) return false;
  } else if (enemy & BIT[to]) {
    if (cap != identPiece(to) || cap == KING) return false;
  } else if (cap) {
    return false;
  }
  bool lastRank = (to >> 3) == (side == WHITE ? 7 : 0);
  if (piece == PAWN ? lastRank != (prom != 0) || (prom && (prom == KING || prom == PAWN || prom == ENP)) : prom)
    return false;

  Bitboard reached;
  switch (piece) {
    case PAWN: {
      int step = side == WHITE ? 8 : -8;
      if (cap) {
        reached = pcaps[side][from];
      } else {
        reached = to == from + step && !(occ & BIT[to]) ? BIT[to] : 0;
        if (to == from + 2 * step && onStartRank(from, side) && !(occ & (BIT[from + step] | BIT[to])))
          reached = BIT[to];
      }
      break;
    }
    case KNIGHT:
      reached = nmoves[from];
      break;
    case BISHOP:
      reached = bishopAttacks(from, occ);
      break;
    case ROOK:
      reached = rookAttacks(from, occ);
      break;
    case QUEEN:
      reached = queenAttacks(from, occ);
      break;
    default:  // the king: a step, or a castling the generator would list
      if (kmoves[from] & BIT[to]) {
        reached = BIT[to];
      } else {
        if (attacked(from, side)) return false;
        int saved = movenum[kSearchPlies - 1];
        movenum[kSearchPlies - 1] = 0;
        for (Bitboard r = pieceb[ROOK] & own; r;) addCastling<false>(kSearchPlies - 1, popLsb(r), side, occ);
        bool listed = false;
        for (int i = 0; i < movenum[kSearchPlies - 1]; i++) listed |= movelist[kSearchPlies - 1][i] == m;
        movenum[kSearchPlies - 1] = saved;
        return listed;
      }
  }
  if (!(reached & BIT[to])) return false;

  // Whether the own king stands attacked after the move, tried on the board when the king
  // moves, the side is in check, or the piece stands on a line from the king.
  int k = kingpos[side];
  if (piece != KING && !enPassant && !(queenAttacks(k, occ) & BIT[from]) && !attacked(k, side)) return true;
  makeMove(m, side);
  bool legal = !attacked(kingpos[side], side);
  unmakeMove(m, side);
  return legal;
}

void Board::generateMoves(Bitboard checkers, int side, int ply) {
  generate<false, false>(checkers, side, ply, pinnedOf(side));
}

void Board::generateCaps(Bitboard checkers, int side, int ply) {
  generate<true, false>(checkers, side, ply, pinnedOf(side));
}

void Board::generateCaps(Bitboard checkers, int side, int ply, Bitboard pinned) {
  generate<true, false>(checkers, side, ply, pinned);
}

int Board::countMoves(Bitboard checkers, int side, int ply) {
  generate<false, true>(checkers, side, ply, pinnedOf(side));
  return movenum[ply];
}

}  // namespace quandrel
