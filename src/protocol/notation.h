// Move texts of the xboard protocol: a move line from the front end, moves and the
// principal variation written in coordinates.
#pragma once

#include "board/notation.h"

namespace quandrel {

// Writes "UNKNOWN COMMAND: text" for text that is no move notation (parsed -1), "Illegal
// move: text" (on standard error) for notation that fits no legal move.
void printUnplayableMove(const char* text, int parsed);
// A move in coordinates; in a Chess960 game a castling as O-O or O-O-O.
void displaym(Move m, bool chess960);
// The principal variation, after the predicted move (when there is one: while pondering) in brackets.
void displaypv(const Move* pv, int length, Move ponderMove, bool chess960);

}  // namespace quandrel
