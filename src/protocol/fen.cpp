#include "protocol/fen.h"

#include <cstring>

#include "board/position.h"
#include "protocol/control.h"
#include "protocol/textutil.h"

namespace quandrel {

namespace {
constexpr int kMaxPlacement = 71, kMaxCastling = 4, kMaxEnPassant = 2;
// The fifty-move count is kept at or below 100: every larger count is the same draw,
// and the undo record stores the count in 7 bits.
constexpr int kMaxFifty = 100;
constexpr int kMaxFullMove = 512;  // the ply index is 10 bits wide
}  // namespace

bool _parse_fen(const char* text) {
  const char* p = text;
  Word fields[4];
  for (auto& f : fields) {
    if (!nextWord(p, f, 80)) break;
    if (f.truncated) return false;
  }
  const Word& place = fields[0];
  const Word& sideW = fields[1];
  const Word& castleW = fields[2];
  const Word& epW = fields[3];
  if (place.len == 0 || place.len > kMaxPlacement || sideW.len > 1 || castleW.len > kMaxCastling ||
      epW.len > kMaxEnPassant)
    return false;

  Bitboard pb[8] = {}, cb[2] = {};
  int kp[2] = {kingpos[0], kingpos[1]}, kings[2] = {0, 0};
  int m = 0;
  HashKey h = 0;
  int rank = 7, file = 0;
  for (int i = 0; i < place.len; i++) {
    char ch = place.text[i];
    if (ch == '/') {
      if (--rank < 0) return false;
      file = 0;
    } else if (ch >= '1' && ch <= '8') {
      file += ch - '0';
      if (file > 8) return false;
    } else {
      int color = 0;
      int piece = ch == '.' ? 0 : _getpiece(ch, color);
      if (!piece || file > 7) return false;
      int sq = 8 * rank + file;
      if (piece == PAWN && (rank == 0 || rank == 7)) return false;
      pb[piece] |= BIT[sq];
      cb[color] |= BIT[sq];
      h ^= hashxor[sq + 64 * piece + 512 * color];
      if (piece == KING) {
        kp[color] = sq;
        kings[color]++;
      } else {
        m += color ? -pval[piece] : pval[piece];
      }
      file++;
    }
  }
  if (kings[0] != 1 || kings[1] != 1) return false;

  int side = sideW.len && sideW.text[0] == 'b' ? BLACK : WHITE;
  int fl = 0;
  for (int i = 0; i < castleW.len; i++) {
    switch (castleW.text[i]) {
      case 'K':
        fl |= 64;
        break;
      case 'k':
        fl |= 128;
        break;
      case 'Q':
        fl |= 256;
        break;
      case 'q':
        fl |= 512;
        break;
      default:
        break;
    }
  }
  if (epW.len == 2 && epW.text[0] >= 'a' && epW.text[0] <= 'h' && epW.text[1] >= '1' && epW.text[1] <= '8') {
    int ep = (epW.text[0] - 'a') + 8 * (epW.text[1] - '1');
    // Only a square that a pawn of the side not to move has just passed over can be
    // captured on; any other square would let a capture remove a piece that is not there.
    int behind = ep ^ 8;
    bool usable =
        (ep >> 3) == (side == WHITE ? 5 : 2) && !((cb[0] | cb[1]) & BIT[ep]) && (pb[PAWN] & cb[side ^ 1] & BIT[behind]);
    if (usable) fl |= ep;
  }
  int half = 0, full = 1;
  readInt(p, half);
  readInt(p, full);
  if (half < 0) half = 0;
  if (half > kMaxFifty) half = kMaxFifty;
  if (full < 1) full = 1;
  if (full > kMaxFullMove) full = kMaxFullMove;

  std::memcpy(pieceb, pb, sizeof pieceb);
  std::memcpy(colorb, cb, sizeof colorb);
  kingpos[0] = kp[0];
  kingpos[1] = kp[1];
  mat = m;
  hashb = h;
  onmove = side;
  flags = fl;
  count = 1024 * half + 2 * (full - 1) + side;
  int ply = count & 1023;
  for (int i = 0; i < ply; i++) hstack[i] = 0;
  // The set-up position is the first entry of the repetition record, so that its third
  // occurrence is found like that of any later position.
  hstack[ply] = HASHP(side);
  setupIndex = ply;
  book = 0;
  return true;
}

}  // namespace quandrel
