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

class Position;

// Reads a move text of side in pos: -1 when it is no move notation, 0 when it fits no legal move
// (or not the candidate, when one is given), 1 when it is move, which is set then.
int parseMove(const Position& pos, char* text, int side, Move candidate, Move& move);
bool matchMove(Move m, const ParsedMove& p);

// The longest coordinate text of a move (e7e8q) and its terminating zero.
inline constexpr int kMoveTextSize = 6;
// Writes the move in coordinates (from, to, the promotion piece in lower case) into text.
void moveText(Move m, char* text);

}  // namespace quandrel
