// Position setup from FEN text.
#pragma once

#include <string>

#include "board/position.h"

namespace quandrel {

inline constexpr const char* sfen = "rnbqkbnr/pppppppp/////PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Replaces the position with the one the text describes and starts the game record there.
// A text that does not describe a position the engine can play soundly (bad characters,
// overfull ranks, too many ranks, over-long fields, or a position that settlePosition
// refuses) is rejected as a whole: the position stays as it was and the result is false.
// Castling rights and en-passant squares that cannot be used are dropped.
bool setBoardFromFen(Position& pos, const char* text);

// Whether the text's placement (its first word) is a board with no piece on it: eight ranks of
// digits that make eight squares (or none, as the reader takes a blank rank), such as the
// "8/8/8/8/8/8/8/8" front ends park an idle analysis on.
bool fenPlacesNoPiece(const char* text);

// The FEN of pos, its move counters included; the castling rights as KQkq (in Chess960 the
// outermost rook of each side, as the reader takes them).
std::string fenOf(const Position& pos);

// The FEN of pos with the colours exchanged: the ranks flipped, the colours, the side to move,
// the castling rights and the en-passant square swapped. A symmetric evaluation scores it as
// minus pos.
std::string mirroredFenOf(const Position& pos);

}  // namespace quandrel
