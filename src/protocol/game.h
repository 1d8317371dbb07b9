// Game moves: every move of the game is made here, and the end of the game is detected.
#pragma once

#include "board/types.h"

namespace quandrel {

int doMove(Move m);

}  // namespace quandrel
