// The castlings of a position: the right each needs, and where the king and the rook stand and
// go. One table per position (standard chess has one fixed table; a Chess960 start position has
// its own, read from the FEN); FEN, the position checks, the move generator and the rights
// update all read it.
#pragma once

#include <array>

#include "board/types.h"

namespace quandrel {

// The castling rights as bits. Their values are part of the position key's layout (the key
// of the rights and the en-passant square together indexes the state keys), so they stay
// clear of the en-passant square's six bits.
enum : int { kWhiteKingside = 64, kBlackKingside = 128, kWhiteQueenside = 256, kBlackQueenside = 512 };
inline constexpr int kAllCastling = kWhiteKingside | kBlackKingside | kWhiteQueenside | kBlackQueenside;
inline constexpr int kEnPassantBits = 6;
static_assert((kAllCastling & ((1 << kEnPassantBits) - 1)) == 0);

// A castling whose king does not start on the e-file or whose rook does not start in the
// corner (Chess960) is the king's move onto its own rook's square with this code in the
// promotion field; a standard castling is the king's two-file move.
inline constexpr int kCastlingMark = KING;

struct CastlingRule {
  int right;
  int color;
  char letter;  // in FEN
  int kingFrom, kingTo, rookFrom, rookTo;
  Bitboard mustBeEmpty;  // the squares the king and the rook cross and reach, their own two left out
  Bitboard kingPath;     // the squares the king crosses and reaches, its start left out (always its end)
  Move move;             // the castling as the generator lists it
};

// The rights that survive a move from or to square s (a rook leaving or being taken on its home
// square) and the four castlings: white's two, then black's; each side's king-side one first
// (the generator lists them in this order).
struct CastlingTable {
  CastlingRule rules[4];
  std::array<int, 64> kept;
  bool standard;  // every king and rook on its square of standard chess (the e-file and the corners)
};

namespace castlingDetail {
constexpr Bitboard span(int a, int b) {
  Bitboard s = 0;
  for (int i = a < b ? a : b; i <= (a < b ? b : a); i++) s |= Bitboard{1} << i;
  return s;
}
}  // namespace castlingDetail

constexpr CastlingRule makeCastlingRule(int right, int kingFrom, int rookFrom) {
  using castlingDetail::span;
  bool kingside = (right & (kWhiteKingside | kBlackKingside)) != 0;
  int color = (right & (kBlackKingside | kBlackQueenside)) ? BLACK : WHITE;
  int base = color == WHITE ? 0 : 56;
  int kingTo = base + (kingside ? 6 : 2), rookTo = base + (kingside ? 5 : 3);
  Bitboard ends = (Bitboard{1} << kingFrom) | (Bitboard{1} << rookFrom);
  bool standard = kingFrom == base + 4 && rookFrom == base + (kingside ? 7 : 0);
  return {right,
          color,
          kingside ? (color == WHITE ? 'K' : 'k') : (color == WHITE ? 'Q' : 'q'),
          kingFrom,
          kingTo,
          rookFrom,
          rookTo,
          (span(kingFrom, kingTo) | span(rookFrom, rookTo)) & ~ends,
          (span(kingFrom, kingTo) & ~(Bitboard{1} << kingFrom)) | (Bitboard{1} << kingTo),
          standard ? Move(kingFrom, kingTo, KING, color) : Move(kingFrom, rookFrom, KING, color, 0, kCastlingMark)};
}

// The table of the kings and rooks on these squares, by rule: white king-side, white
// queen-side, black king-side, black queen-side.
constexpr CastlingTable makeCastlingTable(const int (&kingFrom)[4], const int (&rookFrom)[4]) {
  CastlingTable t{};
  const int rights[4] = {kWhiteKingside, kWhiteQueenside, kBlackKingside, kBlackQueenside};
  for (int i = 0; i < 4; i++) t.rules[i] = makeCastlingRule(rights[i], kingFrom[i], rookFrom[i]);
  for (int& k : t.kept) k = kAllCastling;
  for (const CastlingRule& r : t.rules) t.kept[r.rookFrom] &= ~r.right;
  const int standardKing[4] = {4, 4, 60, 60}, standardRook[4] = {7, 0, 63, 56};
  t.standard = true;
  for (int i = 0; i < 4; i++)
    t.standard = t.standard && kingFrom[i] == standardKing[i] && rookFrom[i] == standardRook[i];
  return t;
}

inline constexpr CastlingTable kStandardCastling = makeCastlingTable({4, 4, 60, 60}, {7, 0, 63, 56});
inline constexpr const auto& kCastlingRules = kStandardCastling.rules;
inline constexpr const auto& kCastlingKept = kStandardCastling.kept;

// True when m is a castling (of either form).
constexpr bool isCastlingMove(Move m) {
  return m.piece() == KING && (m.promotion() == kCastlingMark || ((m.from() ^ m.to()) & 3) == 2);
}
// True when the castling m goes to the king's side (the g-file).
constexpr bool isKingsideCastling(Move m) { return m.to() > m.from(); }

// The rule of a castling by the king's destination (g1, c1, g8 or c8).
constexpr const CastlingRule& castlingByKingTo(int kingTo) {
  return kCastlingRules[((kingTo >> 4) & 2) | ((~kingTo >> 2) & 1)];
}

// Both rights of a colour: what a king move loses.
constexpr int castlingRightsOf(int color) {
  return color == WHITE ? kWhiteKingside | kWhiteQueenside : kBlackKingside | kBlackQueenside;
}

static_assert(castlingByKingTo(6).right == kWhiteKingside && castlingByKingTo(2).right == kWhiteQueenside &&
              castlingByKingTo(62).right == kBlackKingside && castlingByKingTo(58).right == kBlackQueenside);
static_assert(kStandardCastling.standard && !makeCastlingTable({1, 1, 57, 57}, {7, 0, 63, 56}).standard);
static_assert(kCastlingRules[0].move == Move(4, 6, KING, WHITE) && kCastlingRules[3].move == Move(60, 58, KING, BLACK));

}  // namespace quandrel
