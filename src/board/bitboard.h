// Bit utilities and the precomputed attack tables, filled once by initBoardTables.
#pragma once

#include "board/castling.h"
#include "board/types.h"

namespace quandrel {

extern Bitboard BIT[64];
extern std::int8_t LSB[65536];
extern std::uint8_t BITC[65536];
// The position keys (drawn by initBoardTables), in four sections: a key per piece of a colour on a
// square; a key per castling rights and en-passant square with white to move; a key per depth
// and side, which the score table's keys add; the state keys with black to move.
inline constexpr int kPieceKeys = 0;
inline constexpr int kStateKeys = 1024;
inline constexpr int kDepthKeys = 2048;
inline constexpr int kBlackStateKeys = 3072;
inline constexpr int kKeyCount = 4096;
static_assert(kPieceKeys + 2 * 8 * 64 <= kStateKeys);
static_assert(kStateKeys + (kAllCastling | ((1 << kEnPassantBits) - 1)) < kDepthKeys);
static_assert(kDepthKeys + 2 * kMaxPly <= kBlackStateKeys);
static_assert(kBlackStateKeys + (kAllCastling | ((1 << kEnPassantBits) - 1)) < kKeyCount);
extern HashKey positionKeys[kKeyCount];
constexpr int pieceKeyIndex(int color, int piece, int square) { return kPieceKeys + 512 * color + 64 * piece + square; }
inline HashKey pieceKey(int color, int piece, int square) { return positionKeys[pieceKeyIndex(color, piece, square)]; }
extern Bitboard bmask45[64];
extern Bitboard bmask135[64];
extern Bitboard rays[8][64][128];
extern Bitboard nmoves[64];
extern Bitboard kmoves[64];
extern Bitboard pmoves[2][64];
extern Bitboard pcaps[2][192];
extern const int _knight[8];
extern const int _king[8];

// Lowest set bit, -1 for an empty set.
inline int getLowestBit(Bitboard b) { return b ? __builtin_ctzll(b) : -1; }
#if defined(__POPCNT__)
inline int bitcnt(Bitboard b) { return __builtin_popcountll(b); }
#else
// Without the POPCNT instruction: the parallel bit sum, which beats the compiler's
// library call.
inline int bitcnt(Bitboard b) {
  b -= (b >> 1) & 0x5555555555555555ULL;
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
}
#endif
int _slow_lsb(Bitboard b);
int _bitcnt(Bitboard b);

inline int popLsb(Bitboard& b) {
  int s = __builtin_ctzll(b);
  b &= b - 1;
  return s;
}

inline int keyDiag(Bitboard x) {
  x |= x >> 32;
  x |= x >> 16;
  x |= x >> 8;
  return static_cast<int>(x & 0x7E);
}
inline int key000(Bitboard occ, int s) { return static_cast<int>((occ >> (s & 56)) & 0x7E); }
inline int key090(Bitboard occ, int s) {
  Bitboard x = occ >> (s & 7);
  std::uint32_t t = static_cast<std::uint32_t>(((x >> 31) & 0x02020202) | (x & 0x01010101));
  std::uint32_t u = (t >> 14) | (t & 0x303);
  return static_cast<int>(((u >> 4) & 0x70) | (u & 0x0E));
}
inline int key045(Bitboard occ, int s) { return keyDiag(occ & bmask45[s]); }
inline int key135(Bitboard occ, int s) { return keyDiag(occ & bmask135[s]); }

inline int rayIndex(int section, Bitboard occ, int s) {
  switch (section & 3) {
    case 0:
      return key000(occ, s);
    case 1:
      return key090(occ, s);
    case 2:
      return key045(occ, s);
    default:
      return key135(occ, s);
  }
}
inline Bitboard rayAttacks(int section, int s, Bitboard occ) { return rays[section][s][rayIndex(section, occ, s)]; }
inline Bitboard rayXray(int section, int s, Bitboard occ) { return rays[section + 4][s][rayIndex(section, occ, s)]; }

inline Bitboard rankAtt(int s, Bitboard occ) { return rays[RankAttacks][s][key000(occ, s)]; }
inline Bitboard fileAtt(int s, Bitboard occ) { return rays[FileAttacks][s][key090(occ, s)]; }
inline Bitboard diag45Att(int s, Bitboard occ) { return rays[DiagonalAttacks][s][key045(occ, s)]; }
inline Bitboard diag135Att(int s, Bitboard occ) { return rays[AntiDiagonalAttacks][s][key135(occ, s)]; }
inline Bitboard rookAttacks(int s, Bitboard occ) { return rankAtt(s, occ) | fileAtt(s, occ); }
inline Bitboard bishopAttacks(int s, Bitboard occ) { return diag45Att(s, occ) | diag135Att(s, occ); }
inline Bitboard queenAttacks(int s, Bitboard occ) { return rookAttacks(s, occ) | bishopAttacks(s, occ); }
// The lines through s on an empty board (index 0: no blockers).
inline Bitboard rookLines(int s) { return rays[RankAttacks][s][0] | rays[FileAttacks][s][0]; }
inline Bitboard bishopLines(int s) { return rays[DiagonalAttacks][s][0] | rays[AntiDiagonalAttacks][s][0]; }

// Ray scans used to fill the tables.
Bitboard _rook0(int s, Bitboard occ, int kind);
Bitboard _rook90(int s, Bitboard occ, int kind);
Bitboard _bishop45(int s, Bitboard occ, int kind);
Bitboard _bishop135(int s, Bitboard occ, int kind);
Bitboard _occ_free_board(int n, int i, Bitboard line);
int _getpiece(char ch, int& color);

// The key generator.
std::uint32_t _rand_32();
std::uint64_t _rand_64();

// Builds the bit and attack tables and draws the keys (the board's part of initEngine).
void initBoardTables();

}  // namespace quandrel
