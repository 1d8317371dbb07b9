#include "board/validate.h"

#include <cstdint>
#include <initializer_list>

#include "board/bitboard.h"
#include "board/position.h"

namespace quandrel {

namespace {

// The most material one side can have: every pawn promoted to a queen beside the original pieces.
constexpr int kMaxMaterial = (1 + kMaxPawnsPerSide) * pval[QUEEN] + 2 * (pval[ROOK] + pval[BISHOP] + pval[KNIGHT]);
static_assert(kMaxMaterial <= INT16_MAX, "the material difference must fit the undo record's field");
// The king, the pawns and the pieces the limits allow: no more than kMaxPiecesPerSide.
static_assert(1 + kMaxPawnsPerSide + (1 + 2 + 2 + 2) == kMaxPiecesPerSide);

int excess(int count, int original) { return count > original ? count - original : 0; }

// The pieces of colour by that attack sq on the board occ (kings included).
Bitboard attackersOf(const PositionSetup& s, int sq, int by, Bitboard occ) {
  const Bitboard* p = s.pieces;
  return ((pcaps[by ^ 1][sq] & p[PAWN]) | (nmoves[sq] & p[KNIGHT]) | (kmoves[sq] & p[KING]) |
          (rookAttacks(sq, occ) & (p[ROOK] | p[QUEEN])) | (bishopAttacks(sq, occ) & (p[BISHOP] | p[QUEEN]))) &
         s.colors[by];
}

// True when the king stands on the line through both checkers, between them: one move
// cannot open one of those lines and close the other.
bool onOneLine(int king, int a, int b) {
  const Bitboard lines[4] = {rankAtt(king, 0), fileAtt(king, 0), diag45Att(king, 0), diag135Att(king, 0)};
  for (Bitboard line : lines)
    if ((line & BIT[a]) && (line & BIT[b])) return true;
  return false;
}

SetupFault countFault(const PositionSetup& s, int c) {
  auto n = [&](int piece) { return bitcnt(s.pieces[piece] & s.colors[c]); };
  if (n(KING) != 1) return SetupFault::KingCount;
  int pawns = n(PAWN);
  if (pawns > kMaxPawnsPerSide) return SetupFault::TooManyPawns;
  int promoted = excess(n(QUEEN), 1) + excess(n(ROOK), 2) + excess(n(BISHOP), 2) + excess(n(KNIGHT), 2);
  if (promoted > kMaxPawnsPerSide - pawns) return SetupFault::TooManyPromoted;
  return SetupFault::None;
}

// Keeps an en-passant square only when a pawn of the side not to move stands just beyond
// it and the double step that passed over it could have been played (start and middle
// squares empty now).
int usableEnPassant(const PositionSetup& s) {
  int ep = s.enPassant;
  if (!ep || rankOf(ep) != (s.side == WHITE ? 5 : 2)) return 0;
  int pushedTo = ep ^ 8, pushedFrom = ep ^ 24;
  Bitboard occ = s.colors[WHITE] | s.colors[BLACK];
  if (occ & (BIT[ep] | BIT[pushedFrom])) return 0;
  if (!(s.pieces[PAWN] & s.colors[s.side ^ 1] & BIT[pushedTo])) return 0;
  return ep;
}

// Drops the en-passant square when the king of the side to move stood in check before the
// double step from a line that the pawn blocks now: the other side cannot have made that move,
// and taking en passant would open the line again. (A check that stands now is judged by
// settlePosition.)
int enPassantAfterLegalMove(const PositionSetup& s, int king, Bitboard checkers) {
  if (!s.enPassant) return 0;
  int pushedTo = s.enPassant ^ 8, pushedFrom = s.enPassant ^ 24;
  Bitboard occ = s.colors[WHITE] | s.colors[BLACK];
  Bitboard before = (occ & ~BIT[pushedTo]) | BIT[pushedFrom];
  Bitboard blockedNow = attackersOf(s, king, s.side ^ 1, before) & ~checkers & ~BIT[pushedTo];
  return blockedNow ? 0 : s.enPassant;
}

}  // namespace

SetupFault settlePosition(PositionSetup& s) {
  constexpr Bitboard kEdgeRanks = 0xFF000000000000FFULL;
  for (int c : {WHITE, BLACK}) {
    SetupFault f = countFault(s, c);
    if (f != SetupFault::None) return f;
  }
  if (s.pieces[PAWN] & kEdgeRanks) return SetupFault::PawnOnEdgeRank;

  int king[2];
  for (int c : {WHITE, BLACK}) king[c] = getLowestBit(s.pieces[KING] & s.colors[c]);
  for (const CastlingRule& r : s.castlingTable.rules) {
    Bitboard own = s.colors[r.color];
    if (!(own & s.pieces[KING] & BIT[r.kingFrom]) || !(own & s.pieces[ROOK] & BIT[r.rookFrom])) s.castling &= ~r.right;
  }
  s.enPassant = usableEnPassant(s);

  if (kmoves[king[WHITE]] & BIT[king[BLACK]]) return SetupFault::KingsTouch;
  Bitboard occ = s.colors[WHITE] | s.colors[BLACK];
  int side = s.side;
  if (attackersOf(s, king[side ^ 1], side, occ)) return SetupFault::OpponentInCheck;

  Bitboard checkers = attackersOf(s, king[side], side ^ 1, occ);
  s.enPassant = enPassantAfterLegalMove(s, king[side], checkers);
  int n = bitcnt(checkers);
  if (n > 2) return SetupFault::TooManyCheckers;
  if (n == 0) return SetupFault::None;
  if (s.enPassant) {
    // The last move was the double step: the check comes from that pawn, or from a line
    // piece that the pawn uncovered by leaving its start square.
    int pushedTo = s.enPassant ^ 8, pushedFrom = s.enPassant ^ 24;
    if (n > 1) return SetupFault::EnPassantCheck;
    Bitboard before = (occ & ~BIT[pushedTo]) | BIT[pushedFrom];
    int c = getLowestBit(checkers);
    if (c != pushedTo && (attackersOf(s, king[side], side ^ 1, before) & checkers)) return SetupFault::EnPassantCheck;
    return SetupFault::None;
  }
  if (n == 2) {
    // A double check is a moved piece and a line piece it uncovered.
    Bitboard sliders = s.pieces[BISHOP] | s.pieces[ROOK] | s.pieces[QUEEN];
    int a = getLowestBit(checkers), b = getLowestBit(checkers & (checkers - 1));
    if (!(checkers & sliders) || onOneLine(king[side], a, b)) return SetupFault::ImpossibleCheck;
  }
  return SetupFault::None;
}

}  // namespace quandrel
