// Legal move generation on the game's position: all moves, captures for quiescence, and check
// evasions (the generator itself is Board's, in movegen.cpp).
#pragma once

#include "board/attacks.h"

namespace quandrel {

inline auto& movelist = game.movelist;
inline auto& movenum = game.movenum;

// All legal moves; with check evasions when checkers is not empty.
inline void generateMoves(Bitboard checkers, int side, int ply) { game.generateMoves(checkers, side, ply); }
// The captures and queen promotions for quiescence; all check evasions when in check.
inline void generateCaps(Bitboard checkers, int side, int ply) { game.generateCaps(checkers, side, ply); }
inline void generateCheckEsc(Bitboard checkers, Bitboard notPinned, int side, int ply) {
  game.generateCheckEsc(checkers, notPinned, side, ply);
}

inline Bitboard checkersOf(int side) { return game.checkersOf(side); }

}  // namespace quandrel
