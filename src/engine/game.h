// The game: every move of the game is made here, the end of the game is detected (as a
// result code, whose text the protocol writes), positions are set up and moves taken back.
#pragma once

#include "board/fen.h"
#include "board/types.h"

namespace quandrel {

// The game's position and its record.
extern Position game;

// The result code of a draw that isDraw finds (RESULT_DONE for none).
int drawResult(Draw d);

// Plays m as a game move: records it, follows it in the book and ages the move ordering.
// Returns the result the move leads to (RESULT_DONE while the game goes on). While pondering
// the result is 1 when the predicted move leaves no legal move, else 0.
int doMove(Move m);

// Sets up the position the text describes (see setBoardFromFen); a set-up position is never
// played from the book. False, with the position unchanged, for a text that is refused.
bool _parse_fen(const char* text);

// Take-back of n moves, done only when the record since the position was set up holds them.
bool takeBack(int n);

// How a move text that cannot be played is reported (the protocol in use sets it; nothing
// when unset): parsed is -1 for a text that is no move notation, 0 for one that fits no
// legal move.
extern void (*reportUnplayableMove)(const char* text, int parsed);

// Plays a move text for side as a game move; 0 (after reporting it) when the text is no
// legal move. parsed, when given, receives parseMove's verdict.
Move playMoveText(char* text, int side, int* parsed = nullptr);

}  // namespace quandrel
