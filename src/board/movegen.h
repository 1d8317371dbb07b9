// Legal move generation: all moves, captures for quiescence, and check evasions.
#pragma once

#include "board/attacks.h"

namespace quandrel {

extern Move movelist[64][256];
extern int movenum[64];

void generateMoves(Bitboard checkers, int side, int ply);
void generateCaps(Bitboard checkers, int side, int ply);
void generateCheckEsc(Bitboard checkers, Bitboard notPinned, int side, int ply);
// The number of legal moves generateMoves would list, without listing them (perft's last
// ply): movenum[ply] holds it, movelist[ply] is left as it was.
int countMoves(Bitboard checkers, int side, int ply);

// Returns the move at index i of the root principal variation when it is legal for side.
Move legalPvMove(int side, int i);

inline Bitboard checkersOf(int side) { return battacked(kingpos[side], side); }

}  // namespace quandrel
