// Legal move generation: all moves, the captures for quiescence, and the check evasions.
#include <array>

#include "board/position.h"

namespace quandrel {

namespace {
inline bool onPromotionRank(int s, int side) { return (s >> 3) == (side == WHITE ? 6 : 1); }
inline bool onStartRank(int s, int side) { return (s >> 3) == (side == WHITE ? 1 : 6); }

// The generator either lists the moves (kCount false) or, for perft's last ply, only counts
// them: a set of targets then adds its size at once.
template <bool kCount>
inline void add(MoveList& list, Move m) {
  if constexpr (kCount) {
    list.size++;
  } else {
    list.moves[list.size++] = m;
  }
}

// The moves of the piece on from to the targets, each with the piece it captures.
template <bool kCount>
inline void registerCaps(const Position& pos, MoveList& list, int from, int piece, int side, Bitboard targets,
                         int promotion = 0) {
  if constexpr (kCount) {
    list.size += bitcnt(targets);
    return;
  }
  while (targets) {
    int t = popLsb(targets);
    add<false>(list, Move(from, t, piece, side, pos.pieceOn(t), promotion));
  }
}

template <bool kCount>
inline void registerMoves(const Position& pos, MoveList& list, int from, int piece, int side, Bitboard captures,
                          Bitboard quiets, int promotion = 0) {
  registerCaps<kCount>(pos, list, from, piece, side, captures, promotion);
  if constexpr (kCount) {
    list.size += bitcnt(quiets);
    return;
  }
  while (quiets) add<false>(list, Move(from, popLsb(quiets), piece, side, 0, promotion));
}

// The four promotions of each move of the pawn on from, the queen first.
template <bool kCount>
inline void registerProms(const Position& pos, MoveList& list, int from, int side, Bitboard captures, Bitboard quiets) {
  if constexpr (kCount) {
    list.size += 4 * (bitcnt(captures) + bitcnt(quiets));
    return;
  }
  auto four = [&](int to, int captured) {
    for (int p : {QUEEN, KNIGHT, ROOK, BISHOP}) add<false>(list, Move(from, to, PAWN, side, captured, p));
  };
  while (captures) {
    int t = popLsb(captures);
    four(t, pos.pieceOn(t));
  }
  while (quiets) four(popLsb(quiets), 0);
}

// The king's steps to squares not attacked on the board occ.
template <bool kCount>
inline void registerKing(const Position& pos, MoveList& list, int from, Bitboard captures, Bitboard quiets, int side,
                         Bitboard occ) {
  while (captures) {
    int t = popLsb(captures);
    if (!pos.attacked(t, side, occ)) add<kCount>(list, Move(from, t, KING, side, pos.pieceOn(t)));
  }
  while (quiets) {
    int t = popLsb(quiets);
    if (!pos.attacked(t, side, occ)) add<kCount>(list, Move(from, t, KING, side));
  }
}

// An en-passant capture by the pawn on s is legal unless taking the captured pawn off
// the rank leaves the own king between the nearest pieces with an enemy rook or queen.
inline bool enPassantAllowed(const Position& pos, int s, int e, int k, Bitboard occ, Bitboard enemy) {
  Bitboard occ2 = occ & ~BIT[e ^ 8];
  Bitboard nearSq = rankAtt(s, occ2) & occ2;
  return !((nearSq & BIT[k]) && (nearSq & enemy & (pos.pieces[ROOK] | pos.pieces[QUEEN])));
}

// The en-passant square usable by a pawn pinned along a diagonal.
inline Bitboard pinnedEnPassant(const Position& pos, int side) {
  int e = pos.enPassant;
  if (e && (e >> 3) == (side == WHITE ? 5 : 2)) return BIT[e];
  return 0;
}

// Attacks of a pinned slider along its pin line; empty when it cannot move along it.
inline Bitboard pinLineAttacks(const Position& pos, int s, int k, Bitboard occ) {
  int c = getDir(s, k) | pos.pieceOn(s);
  if ((c & 10) == 10) return rankAtt(s, occ);
  if ((c & 18) == 18) return fileAtt(s, occ);
  if ((c & 33) == 33) return diag45Att(s, occ);
  if ((c & 65) == 65) return diag135Att(s, occ);
  return 0;
}

// The castlings of side with the rook on s: the right kept, the squares the king and the rook
// cross and reach empty (but for the two), and the squares the king crosses and reaches not
// attacked once the king and the rook have left their squares (side is not in check). On the
// standard squares the fixed rules serve: the king on the e-file, not in check, shields no
// square of its path, so the board as it stands tells the attacks.
template <bool kCount>
inline void addCastling(const Position& pos, MoveList& list, int s, int side, Bitboard occ) {
  if (pos.castlingTable.standard) {
    for (int i = 2 * side; i < 2 * side + 2; i++) {
      const CastlingRule& r = kCastlingRules[i];
      if ((pos.castling & r.right) && s == r.rookFrom && !(occ & r.mustBeEmpty) && !pos.attacked(r.rookTo, side, occ) &&
          !pos.attacked(r.kingTo, side, occ))
        add<kCount>(list, r.move);
    }
    return;
  }
  for (int i = 2 * side; i < 2 * side + 2; i++) {
    const CastlingRule& r = pos.castlingTable.rules[i];
    if (!(pos.castling & r.right) || s != r.rookFrom || (occ & r.mustBeEmpty)) continue;
    Bitboard without = occ ^ BIT[r.kingFrom] ^ BIT[r.rookFrom];
    bool safe = true;
    for (Bitboard path = r.kingPath; path && safe;) safe = !pos.attacked(popLsb(path), side, without);
    if (safe) add<kCount>(list, r.move);
  }
}

// The moves of side that step between its king on k and the one slider checking it from c.
template <bool kCount>
void interpositions(const Position& pos, int k, int c, Bitboard notPinned, int side, MoveList& list) {
  Bitboard own = pos.colors[side];
  Bitboard occ = own | pos.colors[side ^ 1], empty = ~occ;
  int d = getDir(k, c);
  int section = d == RankLine       ? RankAttacks
                : d == FileLine     ? FileAttacks
                : d == DiagonalLine ? DiagonalAttacks
                                    : AntiDiagonalAttacks;
  Bitboard between = rayAttacks(section, k, occ) & rayAttacks(section, c, occ) & empty;
  Bitboard myPawns = pos.pieces[PAWN] & own & notPinned;
  while (between) {
    int b = popLsb(between);
    Bitboard blockers = notPinned & pos.pieceAttackers(b, side ^ 1);
    while (blockers) {
      int s = popLsb(blockers);
      add<kCount>(list, Move(s, b, pos.pieceOn(s), side));
    }
    int p = side == WHITE ? b - 8 : b + 8;
    if (p >= 0 && p <= 63 && (myPawns & BIT[p])) {
      if (onPromotionRank(p, side)) {
        registerProms<kCount>(pos, list, p, side, 0, BIT[b]);
      } else {
        add<kCount>(list, Move(p, b, PAWN, side));
      }
    }
    if (side == WHITE) {
      if ((b >> 3) == 3 && !(occ & BIT[b - 8]) && (myPawns & BIT[b - 16]))
        add<kCount>(list, Move(b - 16, b, PAWN, WHITE));
    } else {
      if ((b >> 3) == 4 && !(occ & BIT[b + 8]) && (myPawns & BIT[b + 16]))
        add<kCount>(list, Move(b + 16, b, PAWN, BLACK));
    }
  }
}

template <bool kCount>
void checkEvasions(const Position& pos, Bitboard checkers, Bitboard notPinned, int side, MoveList& list) {
  Bitboard own = pos.colors[side], enemy = pos.colors[side ^ 1];
  Bitboard occ = own | enemy, empty = ~occ;
  int k = pos.kingSquare[side];
  int n = bitcnt(checkers);
  // The king's squares are tested with the king off the board, so that it cannot step back
  // along the checking line.
  registerKing<kCount>(pos, list, k, kmoves[k] & enemy, kmoves[k] & empty, side, occ ^ BIT[k]);
  if (n > 1) return;

  int c = getLowestBit(checkers);
  Bitboard capturers = notPinned & ((pos.pieces[PAWN] & own & pcaps[side ^ 1][c]) | pos.pieceAttackers(c, side ^ 1));
  while (capturers) {
    int s = popLsb(capturers);
    int p = pos.pieceOn(s);
    if (p == PAWN && onPromotionRank(s, side)) {
      registerProms<kCount>(pos, list, s, side, BIT[c], 0);
    } else {
      add<kCount>(list, Move(s, c, p, side, pos.pieceOn(c)));
    }
  }
  int e = pos.enPassant;
  if (e && (checkers & pos.pieces[PAWN])) {
    Bitboard pawns = notPinned & pos.pieces[PAWN] & own & pcaps[side ^ 1][e];
    while (pawns) {
      int s = popLsb(pawns);
      registerMoves<kCount>(pos, list, s, PAWN, side, BIT[e], 0);
    }
  }
  if (checkers & (kmoves[k] | nmoves[k])) return;

  interpositions<kCount>(pos, k, c, notPinned, side, list);
}

// The moves of the knights, bishops, rooks and queens of side to the enemy's pieces and the
// quiet targets (castling with the rooks when quiet moves are wanted), then those of the pinned
// sliders along their pin lines.
template <bool kCaptures, bool kCount>
void pieceMoves(const Position& pos, int side, Bitboard pinned, Bitboard quietTargets, MoveList& list) {
  Bitboard own = pos.colors[side], enemy = pos.colors[side ^ 1];
  Bitboard occ = own | enemy;
  auto pieces = [&](int piece) {
    for (Bitboard b = pos.pieces[piece] & own & ~pinned; b;) {
      int s = popLsb(b);
      Bitboard a = piece == KNIGHT   ? nmoves[s]
                   : piece == BISHOP ? bishopAttacks(s, occ)
                   : piece == ROOK   ? rookAttacks(s, occ)
                                     : queenAttacks(s, occ);
      registerMoves<kCount>(pos, list, s, piece, side, a & enemy, a & quietTargets);
      if (!kCaptures && piece == ROOK && pos.castling) addCastling<kCount>(pos, list, s, side, occ);
    }
  };
  pieces(KNIGHT);
  for (int piece : kCaptures ? std::array{BISHOP, ROOK} : std::array{ROOK, BISHOP}) pieces(piece);
  pieces(QUEEN);
  int k = pos.kingSquare[side];
  for (Bitboard b = (pos.pieces[BISHOP] | pos.pieces[ROOK] | pos.pieces[QUEEN]) & pinned; b;) {
    int s = popLsb(b);
    Bitboard a = pinLineAttacks(pos, s, k, occ);
    registerMoves<kCount>(pos, list, s, pos.pieceOn(s), side, a & enemy, a & quietTargets);
  }
}

// The one generator behind generateMoves, generateCaptures and countMoves. With kCaptures it
// keeps the captures and the queen promotions only. The order of the moves is part of the
// search (move ordering breaks ties by it), so each kind keeps its own order of the piece
// loops. With kCount it only counts the moves (perft's last ply).
template <bool kCaptures, bool kCount>
void generate(const Position& pos, Bitboard checkers, int side, MoveList& list, Bitboard pinned) {
  int k = pos.kingSquare[side];
  list.size = 0;
  if (checkers) {
    checkEvasions<kCount>(pos, checkers, ~pinned, side, list);
    return;
  }
  Bitboard own = pos.colors[side], enemy = pos.colors[side ^ 1];
  Bitboard occ = own | enemy, empty = ~occ;
  Bitboard quietTargets = kCaptures ? 0 : empty;
  int e = pos.enPassant;

  auto promotions = [&](int s, Bitboard captures, Bitboard push) {
    if constexpr (kCaptures)
      registerMoves<kCount>(pos, list, s, PAWN, side, captures, push, QUEEN);
    else
      registerProms<kCount>(pos, list, s, side, captures, push);
  };
  auto doubleStep = [&](int s, Bitboard push) {
    if (!kCaptures && push && onStartRank(s, side)) push |= pmoves[side][side == WHITE ? s + 8 : s - 8] & empty;
    return push;
  };
  registerKing<kCount>(pos, list, k, kmoves[k] & enemy, kmoves[k] & quietTargets, side, occ);

  Bitboard pawns = pos.pieces[PAWN] & own;
  for (Bitboard b = pawns & ~pinned; b;) {
    int s = popLsb(b);
    Bitboard captures = pcaps[side][s] & enemy;
    Bitboard push = pmoves[side][s] & empty;
    if (onPromotionRank(s, side)) {
      promotions(s, captures, push);
      continue;
    }
    push = doubleStep(s, push);
    if (e && (pcaps[side][s] & BIT[e]) && enPassantAllowed(pos, s, e, k, occ, enemy)) captures |= BIT[e];
    registerMoves<kCount>(pos, list, s, PAWN, side, captures, push & quietTargets);
  }
  // A pinned pawn moves along its pin line only: pushes on a file, the capture of the pinner
  // on a diagonal, nothing on a rank.
  for (Bitboard b = pawns & pinned; b;) {
    int s = popLsb(b);
    int d = getDir(s, k);
    Bitboard captures = 0, push = 0;
    if (d == RankLine) continue;
    if (d == FileLine) {
      push = doubleStep(s, pmoves[side][s] & empty);
    } else {
      captures = (enemy | pinnedEnPassant(pos, side)) & pcaps[side][(d == DiagonalLine ? 64 : 128) + s];
    }
    if (onPromotionRank(s, side)) {
      promotions(s, captures, push);
    } else {
      registerMoves<kCount>(pos, list, s, PAWN, side, captures, push & quietTargets);
    }
  }
  pieceMoves<kCaptures, kCount>(pos, side, pinned, quietTargets, list);
}
}  // namespace

void Position::generateCheckEvasions(Bitboard checkers, Bitboard notPinned, int side, MoveList& list) const {
  list.size = 0;
  checkEvasions<false>(*this, checkers, notPinned, side, list);
}

namespace {
// Whether m, of side, fits the board past its piece on its square: its target not own, the
// captured piece the one on the target (an en-passant capture only onto the en-passant
// square, no king), and a promotion exactly when a pawn reaches the last rank.
bool fitsBoard(const Position& pos, Move m, int side) {
  int to = m.to(), piece = m.piece(), cap = m.captured(), prom = m.promotion();
  Bitboard own = pos.colors[side], enemy = pos.colors[side ^ 1];
  if (own & BIT[to]) return false;
  if (cap == ENP) {
    if (piece != PAWN || !pos.enPassant || to != pos.enPassant) return false;
  } else if (enemy & BIT[to]) {
    if (cap != pos.pieceOn(to) || cap == KING) return false;
  } else if (cap) {
    return false;
  }
  bool lastRank = (to >> 3) == (side == WHITE ? 7 : 0);
  if (piece == PAWN ? lastRank != (prom != 0) || (prom && (prom == KING || prom == PAWN || prom == ENP)) : prom)
    return false;
  return true;
}

// Whether m is a castling the generator lists for side (which must not be in check).
bool listsCastling(const Position& pos, Move m, int side) {
  if (pos.attacked(m.from(), side)) return false;
  Bitboard own = pos.colors[side], occ = own | pos.colors[side ^ 1];
  MoveList castlings;
  castlings.size = 0;
  for (Bitboard r = pos.pieces[ROOK] & own; r;) addCastling<false>(pos, castlings, popLsb(r), side, occ);
  return castlings.contains(m);
}

// The squares the piece of m reaches from its square on the board occ, the king's by a step
// (a pawn's: its captures for a capture, else its push).
Bitboard reachedSquares(Move m, int side, Bitboard occ) {
  int from = m.from(), to = m.to();
  switch (m.piece()) {
    case PAWN: {
      if (m.captured()) return pcaps[side][from];
      int step = side == WHITE ? 8 : -8;
      if (to == from + 2 * step && onStartRank(from, side) && !(occ & (BIT[from + step] | BIT[to]))) return BIT[to];
      return to == from + step && !(occ & BIT[to]) ? BIT[to] : 0;
    }
    case KNIGHT:
      return nmoves[from];
    case BISHOP:
      return bishopAttacks(from, occ);
    case ROOK:
      return rookAttacks(from, occ);
    case QUEEN:
      return queenAttacks(from, occ);
    default:
      return kmoves[from];
  }
}
}  // namespace

bool Position::isLegalMove(Move m, int side) {
  int from = m.from(), to = m.to(), piece = m.piece();
  Bitboard own = colors[side], occ = own | colors[side ^ 1];
  if (!m || m.side() != side || !m.wellFormed() || piece == ENP || !piece) return false;
  if (!(pieces[piece] & own & BIT[from])) return false;
  // A castling is written as the king taking its own rook.
  if (piece == KING && m.promotion() == kCastlingMark) return !m.captured() && listsCastling(*this, m, side);
  if (!fitsBoard(*this, m, side)) return false;
  bool isEnPassant = m.captured() == ENP;
  // A king move that is no step: a castling the generator would list.
  if (piece == KING && !(kmoves[from] & BIT[to])) return listsCastling(*this, m, side);
  if (!(reachedSquares(m, side, occ) & BIT[to])) return false;

  // Whether the own king stands attacked after the move, tried on the board when the king
  // moves, the side is in check, or the piece stands on a line from the king.
  int k = kingSquare[side];
  if (piece != KING && !isEnPassant && !(queenAttacks(k, occ) & BIT[from]) && !attacked(k, side)) return true;
  makeMove(m, side);
  bool legal = !attacked(kingSquare[side], side);
  unmakeMove(m, side);
  return legal;
}

void Position::generateMoves(Bitboard checkers, int side, MoveList& list) const {
  generate<false, false>(*this, checkers, side, list, pinnedOf(side));
}

void Position::generateCaptures(Bitboard checkers, int side, MoveList& list) const {
  generate<true, false>(*this, checkers, side, list, pinnedOf(side));
}

void Position::generateCaptures(Bitboard checkers, int side, MoveList& list, Bitboard pinned) const {
  generate<true, false>(*this, checkers, side, list, pinned);
}

int Position::countMoves(Bitboard checkers, int side) const {
  MoveList list;
  generate<false, true>(*this, checkers, side, list, pinnedOf(side));
  return list.size;
}

}  // namespace quandrel
