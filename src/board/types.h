// The shared vocabulary of the engine: squares, bitboards, piece codes and the move word.
#pragma once

#include <cstdint>

#include "board/platform.h"

namespace quandrel {

using Bitboard = std::uint64_t;
using HashKey = std::uint64_t;
using Move = int;  // bits 0..21 used, 0 = no move
using Color = int;
using Square = int;

enum PieceType : int { NONE = 0, PAWN = 1, KNIGHT = 2, KING = 3, ENP = 4, BISHOP = 5, ROOK = 6, QUEEN = 7 };
enum : int { WHITE = 0, BLACK = 1 };

// Limits that every position the engine plays from keeps (see board/validate.h); the
// piece count follows from the limits on pawns and promoted pieces.
inline constexpr int kMaxPiecesPerSide = 16;
inline constexpr int kMaxPawnsPerSide = 8;

// Move word accessors.
constexpr int FROM(Move m) { return m & 63; }
constexpr int TO(Move m) { return (m >> 6) & 63; }
constexpr int PROM(Move m) { return (m >> 12) & 7; }
constexpr int PIECE(Move m) { return (m >> 15) & 7; }
constexpr int ONMV(Move m) { return (m >> 18) & 1; }
constexpr int CAP(Move m) { return (m >> 19) & 7; }

constexpr Move makeMoveWord(int from, int to, int piece, int side, int cap = 0, int prom = 0) {
  return from | (to << 6) | (prom << 12) | (piece << 15) | (side << 18) | (cap << 19);
}

constexpr int fileOf(Square s) { return s & 7; }
constexpr int rankOf(Square s) { return s >> 3; }

// Line classes returned by getDir.
enum : int { DIR_RANK = 8, DIR_FILE = 16, DIR_DIAG45 = 32, DIR_DIAG135 = 64 };

// Sections of the ray table.
enum : int {
  RankAttacks = 0,
  FileAttacks = 1,
  DiagonalAttacks = 2,
  AntiDiagonalAttacks = 3,
  RankXray = 4,
  FileXray = 5,
  DiagonalXray = 6,
  AntiDiagonalXray = 7
};

}  // namespace quandrel
