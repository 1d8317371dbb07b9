#include "board/bitboard.h"

#include <cstring>
#include <initializer_list>

namespace quandrel {

Bitboard BIT[64];
std::int8_t LSB[65536];
std::uint8_t BITC[65536];
HashKey positionKeys[kKeyCount];
Bitboard bmask45[64];
Bitboard bmask135[64];
Bitboard rays[8][64][128];
Bitboard nmoves[64];
Bitboard kmoves[64];
Bitboard pmoves[2][64];
Bitboard pcaps[2][192];
const int _knight[8] = {-17, -10, 6, 15, 17, 10, -6, -15};
const int _king[8] = {-9, -1, 7, 8, 9, 1, -7, -8};

namespace {
// The state of the key generator. It carries on from one initBoardTables to the next, so a
// second run (only tests make one) draws other keys; the program runs it once.
std::uint32_t r_x = 30903, r_y = 30903, r_z = 30903, r_w = 30903, r_carry = 0;

// The squares of a line through s: free up to the first piece, that first piece (the
// blocker) and the piece behind it (seen through the blocker).
struct LineScan {
  Bitboard freeSq = 0, blockers = 0, xray = 0;
  Bitboard kind(int k) const { return k <= 1 ? freeSq : k == 2 ? blockers : xray; }
};

// The two directions of each line: 0 the rank, 1 the file, 2 and 3 the diagonals.
constexpr int kLineSteps[4][2] = {{1, -1}, {-8, 8}, {9, -9}, {-7, 7}};

// Walks the two directions of line from s; a step that changes the file by more than one
// has wrapped around the board edge and ends that direction.
LineScan scanLine(int s, Bitboard occ, int line) {
  LineScan r;
  for (int d : kLineSteps[line]) {
    bool passed = false;
    for (int t = s + d;; t += d) {
      if (t < 0 || t > 63) break;
      int df = (t & 7) - ((t - d) & 7);
      if (df > 1 || df < -1) break;
      bool occupied = (occ >> t) & 1;
      if (occupied && !passed) {
        r.blockers |= 1ULL << t;
        passed = true;
      } else if (occupied) {
        r.xray |= 1ULL << t;
        break;
      } else if (!passed) {
        r.freeSq |= 1ULL << t;
      }
    }
  }
  return r;
}

void initRays(int section) {
  for (int s = 0; s < 64; s++) {
    Bitboard line = scanLine(s, 0, section).freeSq | BIT[s];
    int n = bitcnt(line);
    for (int i = 0; i < (1 << n); i++) {
      Bitboard occ = _occ_free_board(n, i, line);
      int k = rayIndex(section, occ, s);
      LineScan scan = scanLine(s, occ, section);
      rays[section][s][k] = scan.freeSq | scan.blockers;
      rays[section + 4][s][k] = scan.xray;
    }
  }
}

void _init_shorts(Bitboard* table, const int* offsets) {
  for (int s = 0; s < 64; s++) {
    for (int i = 0; i < 8; i++) {
      int t = s + offsets[i];
      int df = (t & 7) - (s & 7);
      if (t >= 0 && t <= 63 && df * df <= 4) table[s] |= BIT[t];
    }
  }
}

void _init_pawns(int c) {
  for (int s = 0; s < 64; s++) {
    int step = c == WHITE ? s + 8 : s - 8;
    if (step >= 0 && step <= 63) {
      pmoves[c][s] |= BIT[step];
      if ((s & 7) != 0) {
        int t = c == WHITE ? s + 7 : s - 9;
        pcaps[c][s] |= BIT[t];
        pcaps[c][(c == WHITE ? 128 : 64) + s] |= BIT[t];
      }
      if ((s & 7) != 7) {
        int t = c == WHITE ? s + 9 : s - 7;
        pcaps[c][s] |= BIT[t];
        pcaps[c][(c == WHITE ? 64 : 128) + s] |= BIT[t];
      }
    }
  }
}
}  // namespace

int _slow_lsb(Bitboard b) {
  if (!b) return -1;
  int n = 0;
  while (!(b & 1)) {
    b >>= 1;
    n++;
  }
  return n;
}

int _bitcnt(Bitboard b) {
  int n = 0;
  while (b) {
    b &= b - 1;
    n++;
  }
  return n;
}

Bitboard _rook0(int s, Bitboard occ, int kind) { return scanLine(s, occ, 0).kind(kind); }
Bitboard _rook90(int s, Bitboard occ, int kind) { return scanLine(s, occ, 1).kind(kind); }
Bitboard _bishop45(int s, Bitboard occ, int kind) { return scanLine(s, occ, 2).kind(kind); }
Bitboard _bishop135(int s, Bitboard occ, int kind) { return scanLine(s, occ, 3).kind(kind); }

Bitboard _occ_free_board(int n, int i, Bitboard line) {
  Bitboard result = line;
  for (int k = 0; k < n && line; k++) {
    int sq = popLsb(line);
    if (!((i >> k) & 1)) result ^= 1ULL << sq;
  }
  return result;
}

int _getpiece(char ch, int& color) {
  static const char letters[] = "PNK.BRQ";
  for (int code = 1; code <= 7; code++) {
    if (ch == letters[code - 1]) {
      color = 0;
      return code;
    }
    if (ch - 32 == letters[code - 1]) {
      color = 1;
      return code;
    }
  }
  return 0;
}

std::uint32_t _rand_32() {
  r_x = 69069 * r_x + 1;
  r_y ^= r_y << 13;
  r_y ^= r_y >> 17;
  r_y ^= r_y << 5;
  std::uint32_t t = 2 * r_z + r_w + r_carry;
  r_carry = ((r_z >> 3) + (r_w >> 2) + (r_carry >> 2)) >> 30;
  r_w = r_z;
  r_z = t;
  return r_x + r_y + r_z;
}

std::uint64_t _rand_64() {
  std::uint64_t hi = _rand_32();
  return (hi << 32) | _rand_32();
}

void initBoardTables() {
  for (int v = 0; v < 65536; v++) LSB[v] = static_cast<std::int8_t>(_slow_lsb(v));
  for (int v = 0; v < 65536; v++) BITC[v] = static_cast<std::uint8_t>(_bitcnt(v));
  for (auto& k : positionKeys) k = _rand_64();
  for (int s = 0; s < 64; s++) BIT[s] = 1ULL << s;
  std::memset(pmoves, 0, sizeof pmoves);
  std::memset(pcaps, 0, sizeof pcaps);
  for (int s = 0; s < 64; s++) {
    bmask45[s] = _bishop45(s, 0, 0) | BIT[s];
    bmask135[s] = _bishop135(s, 0, 0) | BIT[s];
  }
  std::memset(nmoves, 0, sizeof nmoves);
  std::memset(kmoves, 0, sizeof kmoves);
  for (int line = 0; line < 4; line++) initRays(line);
  _init_shorts(nmoves, _knight);
  _init_shorts(kmoves, _king);
  _init_pawns(WHITE);
  _init_pawns(BLACK);
}

}  // namespace quandrel
