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
// The same with the pieces of side pinned to its king already known.
inline void generateCaps(Bitboard checkers, int side, int ply, Bitboard pinned) {
  game.generateCaps(checkers, side, ply, pinned);
}
inline void generateCheckEsc(Bitboard checkers, Bitboard notPinned, int side, int ply) {
  game.generateCheckEsc(checkers, notPinned, side, ply);
}
// The number of legal moves generateMoves would list, without listing them (perft's last
// ply): movenum[ply] holds it, movelist[ply] is left as it was.
inline int countMoves(Bitboard checkers, int side, int ply) { return game.countMoves(checkers, side, ply); }

inline Bitboard checkersOf(int side) { return game.checkersOf(side); }

}  // namespace quandrel
