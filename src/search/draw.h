// Draws by repetition, the fifty-move rule and insufficient material, on the game's position
// (the tests themselves are Board's).
#pragma once

#include "board/movegen.h"
#include "board/position.h"

namespace quandrel {

inline bool deadPosition() { return game.deadPosition(); }
inline bool isMated(Bitboard checkers, int side, int ply) { return game.isMated(checkers, side, ply); }
inline int isDraw(HashKey key, int reps) { return game.isDraw(key, reps); }

}  // namespace quandrel
