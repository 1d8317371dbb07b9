// Legal move generation: all moves, captures for quiescence, and check evasions.
#pragma once

#include "board/attacks.h"

namespace quandrel {

extern Move movelist[64][256];
extern int movenum[64];

void generateMoves(Bitboard checkers, int side, int ply);
void generateCaps(Bitboard checkers, int side, int ply);
void generateCheckEsc(Bitboard checkers, Bitboard notPinned, int side, int ply);

inline Bitboard checkersOf(int side) { return battacked(kingpos[side], side); }

}  // namespace quandrel
