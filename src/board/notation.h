// Move text: reading standard algebraic and coordinate notation, writing coordinates.
#pragma once

#include "board/types.h"

namespace quandrel {

struct ParsedMove {
  int destination = 0;
  int origin = -1;
  int piece = PAWN;
  int promotion = 0;
  char hint = 0;
};

// -1: not move notation; 0: notation that fits no legal move (or not the candidate); else the move.
int parseMove(char* text, int side, Move candidate);
int matchMove(Move m, const ParsedMove& p);

// The longest coordinate text of a move (e7e8q) and its terminating zero.
inline constexpr int kMoveTextSize = 6;
// Writes the move in coordinates (from, to, the promotion piece in lower case) into text.
void moveText(Move m, char* text);

}  // namespace quandrel
