// Position setup from FEN text.
#pragma once

#include "board/position.h"

namespace quandrel {

inline constexpr const char* sfen = "rnbqkbnr/pppppppp/////PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Replaces the position with the one the text describes and starts the game record there.
// A text that does not describe a position the engine can play soundly (bad characters,
// overfull ranks, too many ranks, over-long fields, or a position that settlePosition
// refuses) is rejected as a whole: the position stays as it was and the result is false.
// Castling rights and en-passant squares that cannot be used are dropped.
bool setBoardFromFen(Position& pos, const char* text);

}  // namespace quandrel
