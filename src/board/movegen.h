// Legal move generation: all moves, captures for quiescence, and check evasions.
#pragma once

#include "board/attacks.h"

namespace quandrel {

// The most moves a side can have with at most kMaxPiecesPerSide pieces: a queen reaches at
// most 27 squares (a pawn makes at most 12 moves with its promotions), the king 8 and
// castles twice. No list can be written past, whatever the position.
inline constexpr int kMaxQueenMoves = 27, kMaxKingMoves = 8 + 2;
inline constexpr int kMaxMoves = (kMaxPiecesPerSide - 1) * kMaxQueenMoves + kMaxKingMoves;

extern Move movelist[kSearchPlies][kMaxMoves];
extern int movenum[kSearchPlies];

// All legal moves; with check evasions when checkers is not empty.
void generateMoves(Bitboard checkers, int side, int ply);
// The captures and queen promotions for quiescence; all check evasions when in check.
void generateCaps(Bitboard checkers, int side, int ply);
// The same with the pieces of side pinned to its king already known.
void generateCaps(Bitboard checkers, int side, int ply, Bitboard pinned);
void generateCheckEsc(Bitboard checkers, Bitboard notPinned, int side, int ply);
// The number of legal moves generateMoves would list, without listing them (perft's last
// ply): movenum[ply] holds it, movelist[ply] is left as it was.
int countMoves(Bitboard checkers, int side, int ply);

inline Bitboard checkersOf(int side) { return battacked(kingpos[side], side); }

}  // namespace quandrel
