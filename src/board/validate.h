// The checks a position must pass before the engine plays from it.
#pragma once

#include "board/castling.h"
#include "board/types.h"

namespace quandrel {

// A position as read from text, before it becomes the engine's position.
struct PositionSetup {
  Bitboard pieces[8];
  Bitboard colors[2];
  int side;
  int castling;                                     // the rights' bits (board/castling.h)
  int enPassant;                                    // the square a pawn may capture on, 0 for none
  CastlingTable castlingTable = kStandardCastling;  // where the castlings' kings and rooks start
};

enum class SetupFault {
  None,
  KingCount,        // a side without exactly one king
  PawnOnEdgeRank,   // a pawn on the first or the last rank
  TooManyPawns,     // more than 8 pawns of a side
  TooManyPromoted,  // more queens, rooks, bishops or knights than the missing pawns explain
  KingsTouch,
  OpponentInCheck,  // the side not to move is in check
  TooManyCheckers,  // more than two pieces give check
  ImpossibleCheck,  // a double check that no move can give
  EnPassantCheck    // the check does not fit the double step that the en-passant square records
};

// Drops the castling rights whose king or rook is not on its home square and the
// en-passant square whose double step cannot have been played, then returns the first
// reason why the position cannot be played soundly (SetupFault::None when it can).
// Every position the engine plays from passes here, so a move list and the packed material
// value always hold whatever the game reaches.
SetupFault settlePosition(PositionSetup& s);

}  // namespace quandrel
