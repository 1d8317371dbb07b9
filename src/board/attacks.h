// Attack and pin queries on the game's position (the queries themselves are Board's).
#pragma once

#include "board/position.h"

namespace quandrel {

inline bool attacked(int sq, int side) { return game.attacked(sq, side); }
inline Bitboard reach(int sq, int side) { return game.reach(sq, side); }
inline Bitboard battacked(int sq, int side) { return game.battacked(sq, side); }
inline Bitboard pinnedPieces(int kingSq, int pinnerSide) { return game.pinnedPieces(kingSq, pinnerSide); }

inline int getDir(int a, int b) {
  if (!((a ^ b) & 0x38)) return DIR_RANK;
  if (!((a ^ b) & 7)) return DIR_FILE;
  return ((b - a) % 9) == 0 ? DIR_DIAG45 : DIR_DIAG135;
}

}  // namespace quandrel
