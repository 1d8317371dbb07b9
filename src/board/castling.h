// The four castlings: the right each needs, and where the king and the rook go. FEN, the
// position checks, the move generator and the rights update all read this one table.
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

struct CastlingRule {
  int right;
  int color;
  char letter;  // in FEN
  int kingFrom, kingTo, rookFrom, rookTo;
};

// White's two castlings, then black's; each side's king-side one first (the generator lists
// them in this order).
inline constexpr CastlingRule kCastlingRules[4] = {{kWhiteKingside, WHITE, 'K', 4, 6, 7, 5},
                                                   {kWhiteQueenside, WHITE, 'Q', 4, 2, 0, 3},
                                                   {kBlackKingside, BLACK, 'k', 60, 62, 63, 61},
                                                   {kBlackQueenside, BLACK, 'q', 60, 58, 56, 59}};

// The rule of a castling by the king's destination (g1, c1, g8 or c8).
constexpr const CastlingRule& castlingByKingTo(int kingTo) {
  return kCastlingRules[((kingTo >> 4) & 2) | ((~kingTo >> 2) & 1)];
}

// Both rights of a colour: what a king move loses.
constexpr int castlingRightsOf(int color) {
  return color == WHITE ? kWhiteKingside | kWhiteQueenside : kBlackKingside | kBlackQueenside;
}

// The rights that survive a move from or to square s (a rook leaving or being taken on its home square).
inline constexpr std::array<int, 64> kCastlingKept = [] {
  std::array<int, 64> kept{};
  for (int& k : kept) k = kAllCastling;
  for (const CastlingRule& r : kCastlingRules) kept[r.rookFrom] &= ~r.right;
  return kept;
}();

static_assert(castlingByKingTo(6).right == kWhiteKingside && castlingByKingTo(2).right == kWhiteQueenside &&
              castlingByKingTo(62).right == kBlackKingside && castlingByKingTo(58).right == kBlackQueenside);

}  // namespace quandrel
