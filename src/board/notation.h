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
// (or not the candidate, when one is given), 1 when it is move, which is set then; the text is
// left as it is. In a Chess960 game a castling is read as O-O or O-O-O, as the king taking its
// own rook, or as the king's move to its castled square when that is no other move.
int parseMove(const Position& pos, const char* text, int side, Move candidate, Move& move);
bool matchMove(Move m, const ParsedMove& p);

// The longest coordinate text of a move (e7e8q) and its terminating zero.
inline constexpr int kMoveTextSize = 6;
// How a castling is written: as the king's move to its castled square (e1g1, standard
// chess), as the king taking its own rook (e1h1, UCI's Chess960 form) or as O-O and O-O-O
// (xboard's Chess960 form). A Chess960 castling is never written the first way.
enum class CastlingText { KingMove, KingTakesRook, Letters };
// Writes the move in coordinates (from, to, the promotion piece in lower case) into text.
void moveText(Move m, char* text, CastlingText castling = CastlingText::KingMove);

}  // namespace quandrel
