// The strong search's evaluation: material and positional terms, each a middlegame and an
// endgame value, blended by the material left on the board (the phase) and scaled down in
// endings that are hard to win. Every term is a weight of one table (StrongWeights, its values in
// eval/strong_weights.h, which the tuner writes) times a count taken from the position, so that
// the tuner can read the counts of a position (StrongTrace) and fit the weights to game results.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace quandrel {

// A weight: its middlegame and endgame values.
struct EvalScore {
  int mg;
  int eg;
};

// The layout of the weight table: the first weight of each group. Squares of the piece tables
// are seen from the piece's own side (rank 0 its first rank) with the files folded to a..d
// (rank * 4 + file, the file e..h counted as d..a).
namespace weights {
inline constexpr int kMaterial = 0;                          // pawn, knight, bishop, rook, queen
inline constexpr int kSquares = kMaterial + 5;               // 32 squares each: pawn, knight, bishop, rook, queen, king
inline constexpr int kKnightMobility = kSquares + 6 * 32;    // by the squares reached: 0..8
inline constexpr int kBishopMobility = kKnightMobility + 9;  // 0..13
inline constexpr int kRookMobility = kBishopMobility + 14;   // 0..14
inline constexpr int kQueenMobility = kRookMobility + 15;    // 0..27
// On each file of the king and beside it, the own pawn nearest in front of the king: one, two,
// three or more ranks ahead, or none.
inline constexpr int kKingShelter = kQueenMobility + 28;
// The pressure on the squares around the enemy king (the king's square with its neighbours),
// by the attack units of kAttackUnits below, when at least two pieces take part.
inline constexpr int kKingAttack = kKingShelter + 4;
inline constexpr int kKingAttackUnits = 24;
inline constexpr int kRookOpenFile = kKingAttack + kKingAttackUnits;  // no pawn on the rook's file
inline constexpr int kRookHalfOpenFile = kRookOpenFile + 1;           // enemy pawns only
// A rook on the seventh rank with the enemy king on the eighth or enemy pawns on the seventh.
inline constexpr int kRookSeventh = kRookHalfOpenFile + 1;
inline constexpr int kBishopPair = kRookSeventh + 1;
inline constexpr int kDoubledPawn = kBishopPair + 1;    // each pawn with an own pawn ahead on its file
inline constexpr int kIsolatedPawn = kDoubledPawn + 1;  // no own pawn on the files beside it
// Not isolated, no own pawn beside or behind it on the next files, and its next square is
// attacked by an enemy pawn.
inline constexpr int kBackwardPawn = kIsolatedPawn + 1;
inline constexpr int kDefendedPawn = kBackwardPawn + 1;  // guarded by an own pawn
inline constexpr int kPawnThreat = kDefendedPawn + 1;    // an enemy piece (neither pawn nor king) a pawn attacks
inline constexpr int kTempo = kPawnThreat + 1;           // the side to move
// Passed pawns (no enemy pawn ahead on its file or the next ones, no own pawn ahead on its file)
// by the rank, seen from the pawn's side.
inline constexpr int kPassedRank = kTempo + 1;
inline constexpr int kPassedFreePath = kPassedRank + 8;  // the same, when nothing stands on its way to the last rank
// Per square of distance between a king and the passed pawn's next square, times the ranks
// the pawn has advanced beyond its second.
inline constexpr int kPassedOwnKing = kPassedFreePath + 8;
inline constexpr int kPassedEnemyKing = kPassedOwnKing + 1;
inline constexpr int kCount = kPassedEnemyKing + 1;

// The groups, for the tuner's table file and the reader of it.
struct Group {
  const char* name;
  int first;
  int count;
};
inline constexpr Group kGroups[] = {
    {"material", kMaterial, 5},
    {"pawnSquares", kSquares, 32},
    {"knightSquares", kSquares + 32, 32},
    {"bishopSquares", kSquares + 64, 32},
    {"rookSquares", kSquares + 96, 32},
    {"queenSquares", kSquares + 128, 32},
    {"kingSquares", kSquares + 160, 32},
    {"knightMobility", kKnightMobility, 9},
    {"bishopMobility", kBishopMobility, 14},
    {"rookMobility", kRookMobility, 15},
    {"queenMobility", kQueenMobility, 28},
    {"kingShelter", kKingShelter, 4},
    {"kingAttack", kKingAttack, kKingAttackUnits},
    {"rookOpenFile", kRookOpenFile, 1},
    {"rookHalfOpenFile", kRookHalfOpenFile, 1},
    {"rookSeventh", kRookSeventh, 1},
    {"bishopPair", kBishopPair, 1},
    {"doubledPawn", kDoubledPawn, 1},
    {"isolatedPawn", kIsolatedPawn, 1},
    {"backwardPawn", kBackwardPawn, 1},
    {"defendedPawn", kDefendedPawn, 1},
    {"pawnThreat", kPawnThreat, 1},
    {"tempo", kTempo, 1},
    {"passedRank", kPassedRank, 8},
    {"passedFreePath", kPassedFreePath, 8},
    {"passedOwnKing", kPassedOwnKing, 1},
    {"passedEnemyKing", kPassedEnemyKing, 1},
};
}  // namespace weights

struct StrongWeights {
  EvalScore w[weights::kCount];
};

// The full phase: knights and bishops count 1, rooks 2, queens 4.
inline constexpr int kPhaseMax = 24;
// The endgame part is multiplied by scale / kScaleFull.
inline constexpr int kScaleFull = 64;

// The counts of one evaluation, for the tuner: each weight's count for White less its count for
// Black, the phase and the endgame scale.
struct StrongTrace {
  std::int16_t count[weights::kCount];
  int phase;
  int scale;
};

// The pawn-structure terms of the pawns of both sides, and the passed pawns, kept per worker:
// a fixed table made with its worker, its slot chosen by the pawns, holding them to compare.
// An untouched (zeroed) slot holds the answer for no pawns at all.
struct PawnEntry {
  Bitboard pawns[2];
  Bitboard passed;  // the passed pawns of both sides
  std::int32_t mg;  // White's terms less Black's
  std::int32_t eg;
};
struct PawnTable {
  static constexpr int kBits = 13;
  PawnEntry entries[1 << kBits];
};

// The evaluation of pos from side's point of view, material included, with the weights of the
// build; the pawn terms through the worker's table when given.
int strongEval(const Position& pos, int side, PawnTable& pawns);
int strongEval(const Position& pos, int side);
// With other weights (the tuner's), and the counts written to trace when it is given.
int strongEval(const Position& pos, int side, const StrongWeights& w, StrongTrace* trace = nullptr);

// The weights the build plays with.
const StrongWeights& builtinStrongWeights();

}  // namespace quandrel
