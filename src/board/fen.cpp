#include "board/fen.h"

#include <cstring>

#include "board/position.h"
#include "board/textutil.h"
#include "board/validate.h"

namespace quandrel {

namespace {
constexpr int kMaxPlacement = 71, kMaxCastling = 4, kMaxEnPassant = 2;
// The fifty-move count is kept at or below 100: every larger count is the same draw,
// and the undo record stores the count in 7 bits.
constexpr int kMaxFifty = kFiftyPlies;
// Move numbers are not bounded by the ply ring; this bound keeps the ply count an int.
constexpr int kMaxFullMove = 1000000;
}  // namespace

bool setBoardFromFen(const char* text) {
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

  PositionSetup setup{};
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
      setup.pieces[piece] |= BIT[sq];
      setup.colors[color] |= BIT[sq];
      file++;
    }
  }

  // Eight ranks, and a side to move (when given) of w or b (upper-case letters read as white).
  if (rank != 0) return false;
  if (sideW.len && std::strchr("wbWB", sideW.text[0]) == nullptr) return false;
  setup.side = sideW.len && sideW.text[0] == 'b' ? BLACK : WHITE;
  for (int i = 0; i < castleW.len; i++) {
    switch (castleW.text[i]) {
      case 'K':
        setup.castling |= 64;
        break;
      case 'k':
        setup.castling |= 128;
        break;
      case 'Q':
        setup.castling |= 256;
        break;
      case 'q':
        setup.castling |= 512;
        break;
      default:
        break;
    }
  }
  if (epW.len == 2 && epW.text[0] >= 'a' && epW.text[0] <= 'h' && epW.text[1] >= '1' && epW.text[1] <= '8')
    setup.enPassant = (epW.text[0] - 'a') + 8 * (epW.text[1] - '1');
  if (settlePosition(setup) != SetupFault::None) return false;

  int half = 0, full = 1;
  readInt(p, half);
  readInt(p, full);
  if (half < 0) half = 0;
  if (half > kMaxFifty) half = kMaxFifty;
  if (full < 1) full = 1;
  if (full > kMaxFullMove) full = kMaxFullMove;

  std::memcpy(pieceb, setup.pieces, sizeof pieceb);
  std::memcpy(colorb, setup.colors, sizeof colorb);
  hashb = 0;
  mat = 0;
  for (int s = 0; s < 64; s++) {
    int piece = identPiece(s);
    if (piece == ENP) continue;
    int color = colorb[BLACK] & BIT[s] ? BLACK : WHITE;
    hashb ^= hashxor[s + 64 * piece + 512 * color];
    if (piece == KING)
      kingpos[color] = s;
    else
      mat += color ? -pval[piece] : pval[piece];
  }
  onmove = setup.side;
  flags = setup.castling | setup.enPassant;
  int ply = 2 * (full - 1) + onmove;
  count = 1024 * half + (ply & kRingMask);
  startRecord(ply);
  return true;
}

}  // namespace quandrel
