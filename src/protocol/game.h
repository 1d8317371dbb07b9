// Game moves: every move of the game is made here, and the end of the game is detected.
#pragma once

#include "board/types.h"

namespace quandrel {

// False while the book games are read: their moves are game moves, their results are not.
extern bool writeResults;

int doMove(Move m);

// Writes the text of a game result (nothing for RESULT_DONE, nor for a mate or stalemate in
// analysis mode) and returns the result.
int announceResult(int result);

}  // namespace quandrel
