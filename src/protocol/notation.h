// Move texts of the xboard protocol: a move line from the front end, moves and the
// principal variation written in coordinates.
#pragma once

#include "board/notation.h"

namespace quandrel {

// Plays the move a line from the front end names; a line that is no legal move is answered.
// Returns the result of the move (RESULT_NONE for no move); parsed receives parseMove's verdict.
int handleMoveLine(char* line, int side, int* parsed = nullptr);
// Writes "UNKNOWN COMMAND: text" for text that is no move notation (parsed -1), "Illegal
// move: text" (on standard error) for notation that fits no legal move.
void printUnplayableMove(const char* text, int parsed);
void displaym(Move m);
// The principal variation, after the predicted move in brackets while pondering.
void displaypv(const Move* pv, int length);

}  // namespace quandrel
