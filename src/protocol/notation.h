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
int handleMoveLine(char* line, int side, int* parsed = nullptr);
void displaym(Move m);
void displaypv();

}  // namespace quandrel
