// The xboard protocol: the engine's turn as xboard sees it (thinking lines, the move, the
// kibitz line, result texts, the status line), input during a search and the main loop.
#pragma once

#include "board/types.h"

namespace quandrel {

// A line read during a search that the main loop must handle next; empty when irbuf[0] is 0.
extern char irbuf[256];

// Thinks on the current position and plays the chosen move; returns the game result.
// In analysis mode it searches without a clock or book until the depth limit, a mate or a
// line that changes the position, writes only thinking lines and returns RESULT_DONE.
int calc(int depthLimit, int clockCs);

// Writes the text of a game result (nothing for RESULT_DONE, nor for a mate or stalemate in
// analysis mode) and returns the result.
int announceResult(int result);

// Writes the status line "stat01: cs nodes depth movesLeft movesTotal [move]" of the running
// search, or of the last one when none runs (then no moves are left and no move is named).
void printSearchStatus();

// Reads the next line (or the one saved during a search) and carries it out.
int readAndDispatch(int side);
// Handles a line that arrived during a search: 1 stops the search, 0 lets it go on.
int inputPondering();

// A new game from the book file (the Windows build writes "NO BOOK" when there is none).
void startGame();

// The main loop: reads and carries out commands, thinks and ponders, until quit.
int xboardLoop();
// One pass of the main loop (lastResult starts as RESULT_NONE): thinks or ponders when it is
// due and carries out one line; false after quit.
bool xboardStep(int& lastResult);

}  // namespace quandrel
