// Static evaluation: pawn structure, mobility, king pressure and king centralisation.
#pragma once

#include "board/position.h"

namespace quandrel {

inline constexpr int pawnrun[8] = {0, 0, 1, 8, 16, 32, 64, 128};
extern int pawnprg[2][64];
extern Bitboard pawnfile[2][64];
extern Bitboard pawnfree[2][64];
extern Bitboard pawnhelp[2][64];
extern int nmobil[64];
extern int kmobil[64];

// Table building: initEvalTables builds them all from the board tables (after initBoardTables).
void initEvalTables();
void clearPawnMasks();
void initPawnMasks(int c, int s);
void initCentrality();

// The terms of side c on pos; the first form stores the side's pinned pieces in pinned.
int evalc(const Position& pos, int c, int& pieceWeight, Bitboard& pinned);
int evalc(const Position& pos, int c, int& pieceWeight);
// The evaluation of pos from side's point of view, without the material; the first form also
// hands back the pieces of side pinned to its king, which the capture generator needs next.
int eval(const Position& pos, int side, Bitboard& sidePinned);
int eval(const Position& pos, int side);

}  // namespace quandrel
