// The shared vocabulary of the engine: squares, bitboards, piece codes, the move and the ply limit.
#pragma once

#include <compare>
#include <cstdint>
#include <type_traits>

#include "board/platform.h"

namespace quandrel {

using Bitboard = std::uint64_t;
using HashKey = std::uint64_t;
using Color = int;
using Square = int;

// Piece codes. ENP is the code of an en-passant capture in a move, and what pieceOn reports
// for an empty square, so that the capture code of a pawn's move to the en-passant square
// says it is one.
enum PieceType : int { NONE = 0, PAWN = 1, KNIGHT = 2, KING = 3, ENP = 4, BISHOP = 5, ROOK = 6, QUEEN = 7 };
enum : int { WHITE = 0, BLACK = 1 };

// Limits that every position the engine plays from keeps (see board/validate.h); the
// piece count follows from the limits on pawns and promoted pieces.
inline constexpr int kMaxPiecesPerSide = 16;
inline constexpr int kMaxPawnsPerSide = 8;

// The plies a search reaches from its root: the rows of the move lists, the PV table and the
// root score table. A node at ply kMaxPly - 1 is evaluated without a search.
inline constexpr int kMaxPly = 64;

// A move: its squares, the moving piece and its side, the captured piece (ENP for an en-passant
// capture) and the promotion piece. kNoMove (Move{}) is no move; a Move only declared holds
// nothing until it is assigned, like an int, so that the large move tables of static storage
// stay untouched until they are used. The word keeps the fields in
// kMoveBits bits (the move table stores it as it is; the low 12 bits, from and to, index the
// history table).
class Move {
 public:
  static constexpr int kMoveBits = 22;

  constexpr Move() = default;
  constexpr Move(int from, int to, int piece, int side, int captured = 0, int promotion = 0)
      : word_(static_cast<std::uint32_t>(from | (to << kToShift) | (promotion << kPromotionShift) |
                                         (piece << kPieceShift) | (side << kSideShift) | (captured << kCaptureShift))) {
  }
  // The move a stored word holds (see bits()).
  static constexpr Move fromBits(std::uint32_t word) {
    Move m;
    m.word_ = word;
    return m;
  }

  constexpr int from() const { return word_ & 63; }
  constexpr int to() const { return (word_ >> kToShift) & 63; }
  constexpr int promotion() const { return (word_ >> kPromotionShift) & 7; }
  constexpr int piece() const { return (word_ >> kPieceShift) & 7; }
  constexpr int side() const { return (word_ >> kSideShift) & 1; }
  constexpr int captured() const { return (word_ >> kCaptureShift) & 7; }
  // The from and to squares as one index (0..4095).
  constexpr int squares() const { return word_ & 4095; }
  constexpr std::uint32_t bits() const { return word_; }
  // Whether the word is one that the constructor makes (a word read from elsewhere may not be).
  constexpr bool wellFormed() const { return (word_ >> kMoveBits) == 0; }

  constexpr explicit operator bool() const { return word_ != 0; }
  constexpr bool operator==(const Move&) const = default;
  constexpr auto operator<=>(const Move&) const = default;  // by the word: an order for sorting lists

 private:
  static constexpr int kToShift = 6, kPromotionShift = 12, kPieceShift = 15, kSideShift = 18, kCaptureShift = 19;
  static_assert(kCaptureShift + 3 == kMoveBits);
  std::uint32_t word_;
};
static_assert(sizeof(Move) == 4 && std::is_trivially_default_constructible_v<Move>);

inline constexpr Move kNoMove{};

constexpr int fileOf(Square s) { return s & 7; }
constexpr int rankOf(Square s) { return s >> 3; }

// Line classes returned by getDir.
enum : int { RankLine = 8, FileLine = 16, DiagonalLine = 32, AntiDiagonalLine = 64 };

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
