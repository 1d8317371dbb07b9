// Static evaluation: pawn structure, mobility, king pressure and king centralisation.
#pragma once

#include "board/types.h"

namespace quandrel {

inline constexpr int pawnrun[8] = {0, 0, 1, 8, 16, 32, 64, 128};
extern int pawnprg[2][64];
extern Bitboard pawnfile[2][64];
extern Bitboard pawnfree[2][64];
extern Bitboard pawnhelp[2][64];
extern int nmobil[64];
extern int kmobil[64];
extern int evalCount;

// Table building: initEvalTables builds them all from the board tables (after initBoardTables).
void initEvalTables();
void clearPawnMasks();
void initPawnMasks(int c, int s);
void initCentrality();

int evalc(int c, int& pieceWeight);
int eval(int side);

}  // namespace quandrel
