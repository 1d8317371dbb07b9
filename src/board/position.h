// The single position of the engine and the routines that make and unmake moves.
#pragma once

#include "board/bitboard.h"

namespace quandrel {

extern Bitboard pieceb[8];
extern Bitboard colorb[2];
extern int kingpos[2];
extern int onmove;
extern int flags;
extern int count;
extern int mat;
extern HashKey hashb;

// The ring of the last kRingSize plies of the game and the search: mstack holds what
// unmakeMove restores, hstack the position keys for repetition detection. count holds the
// ring index in its low 10 bits and the fifty-move count above them.
inline constexpr int kRingSize = 1024;
inline constexpr int kRingMask = kRingSize - 1;
extern std::uint64_t mstack[kRingSize];
extern HashKey hstack[kRingSize];

// count after one more ply: the ring index wraps around without carrying into the fifty-move count.
constexpr int nextCount(int c) { return (c & ~kRingMask) + kRingSize + ((c + 1) & kRingMask); }

inline constexpr int pval[8] = {0, 100, 290, 0, 100, 310, 500, 950};
// The undo record keeps mat + kMaterialBias in 15 bits.
inline constexpr int kMaterialBias = 16384;

inline int ENPASS() { return flags & 63; }
inline int CASTLE() { return flags & 960; }
inline int COUNT() { return count & 1023; }
inline HashKey HASHP(int side) { return hashb ^ hashxor[2048 * side + 1024 + flags]; }
inline HashKey HASHB(int side, int depth) { return hashb ^ hashxor[1024 + flags] ^ hashxor[2048 + 2 * depth + side]; }

// The kind of piece on a square, 4 when it is empty.
inline int identPiece(int s) {
  Bitboard b = BIT[s];
  if (pieceb[PAWN] & b) return PAWN;
  if (pieceb[KNIGHT] & b) return KNIGHT;
  if (pieceb[BISHOP] & b) return BISHOP;
  if (pieceb[ROOK] & b) return ROOK;
  if (pieceb[QUEEN] & b) return QUEEN;
  if (pieceb[KING] & b) return KING;
  return ENP;
}

[[gnu::always_inline]] inline void toggleMove(Move m, int c) {
  int from = FROM(m), to = TO(m), piece = PIECE(m), captured = CAP(m);
  Bitboard fromTo = BIT[from] | BIT[to];
  colorb[c] ^= fromTo;
  pieceb[piece] ^= fromTo;
  hashb ^= hashxor[512 * c + 64 * piece + from] ^ hashxor[512 * c + 64 * piece + to];
  flags &= 0x3c0;
  int f = flags;
  count = nextCount(count);
  if (captured) {
    int s = to, t = captured;
    if (captured == ENP) {
      s = (to & 7) | (from & 56);
      t = PAWN;
    }
    if (captured == ROOK && f) flags = f & crevoke[to];
    pieceb[t] ^= BIT[s];
    colorb[c ^ 1] ^= BIT[s];
    hashb ^= hashxor[512 * (c ^ 1) + 64 * t + s];
    count &= 1023;
    mat += c ? -pval[t] : pval[t];
  }
  if (piece == PAWN) {
    if (!((from ^ to) & 8)) {
      flags |= from ^ 24;
    } else if ((to & 56) == 0 || (to & 56) == 56) {
      int p = PROM(m);
      pieceb[PAWN] ^= BIT[to];
      pieceb[p] ^= BIT[to];
      hashb ^= hashxor[512 * c + 64 + to] ^ hashxor[512 * c + 64 * p + to];
      mat += c ? 100 - pval[p] : pval[p] - 100;
    }
    count &= 1023;
  } else if (piece == KING) {
    kingpos[c] = kingpos[c] == from ? to : from;
    flags &= ~(0x140 << c);
    if (((from ^ to) & 3) == 2) {
      int rf, rt;
      if (to == 6)
        rf = 7, rt = 5;
      else if (to == 2)
        rf = 0, rt = 3;
      else if (to == 62)
        rf = 63, rt = 61;
      else
        rf = 56, rt = 59;
      Bitboard rb = BIT[rf] | BIT[rt];
      colorb[c] ^= rb;
      pieceb[ROOK] ^= rb;
      hashb ^= hashxor[512 * c + 384 + rf] ^ hashxor[512 * c + 384 + rt];
    }
  } else if (piece == ROOK && flags) {
    flags &= crevoke[from];
  }
}

inline void makeMove(Move m, int c) {
  mstack[count & 1023] = static_cast<std::uint64_t>(count) | (static_cast<std::uint64_t>(flags) << 17) |
                         (static_cast<std::uint64_t>(mat + kMaterialBias) << 27) |
                         (static_cast<std::uint64_t>(m) << 42);
  toggleMove(m, c);
}

inline void unmakeMove(Move m, int c) {
  std::uint64_t e = mstack[(count - 1) & kRingMask];
  toggleMove(m, c);
  count = static_cast<int>(e & 0x1ffff);
  flags = static_cast<int>((e >> 17) & 0x3ff);
  mat = static_cast<int>((e >> 27) & 0x7fff) - kMaterialBias;
}

// The game record. The plies of the game are counted from the start of the game (the
// move number is gamePly / 2 + 1); the ring holds the last kRingSize of them, less the
// plies a search writes ahead of the game and the fifty plies of history that repetition
// detection reads, so take-backs reach kTakeBackReach plies behind the furthest ply the
// game has reached (recordTop), and never behind the set-up position (setupPly).
inline constexpr int kSearchPlies = 64;
inline constexpr int kFiftyPlies = 100;
inline constexpr int kTakeBackReach = kRingSize - kSearchPlies - kFiftyPlies;
extern int gamePly;
extern int setupPly;
extern int recordTop;

// Starts the record at a set-up position (the current one, at the given game ply).
void startRecord(int ply);

// Makes a game move for the side to move and records it.
void recordMove(Move m);

// Takes back the last move of the game record.
void undoMove();

// How many plies the record can take back.
int takeBackLimit();

}  // namespace quandrel
