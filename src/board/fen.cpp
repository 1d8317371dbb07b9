#include "board/fen.h"

#include <cstring>

#include "board/position.h"
#include "board/textutil.h"
#include "board/validate.h"

namespace quandrel {

namespace {
constexpr int kMaxPlacement = 71, kMaxCastling = 4, kMaxEnPassant = 2;
// The fifty-move count is kept at or below 100: every larger count is the same draw,
// and the undo record stores the count in 8 bits.
constexpr int kMaxFifty = kFiftyPlies;
// Move numbers are not bounded by the ply ring; this bound keeps the ply count an int.
constexpr int kMaxFullMove = 1000000;

// The piece placement field: eight ranks from the eighth down, each of pieces and counts of
// empty squares adding up to at most eight files ('.' is no piece and refuses the field).
bool readPlacement(const Word& place, PositionSetup& setup) {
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
  return rank == 0;
}

// The castling rights (letters that name none are passed over) and the en-passant square
// (anything but a square is none).
void readRights(const Word& castling, const Word& enPassant, PositionSetup& setup) {
  for (int i = 0; i < castling.len; i++)
    for (const CastlingRule& r : kCastlingRules)
      if (castling.text[i] == r.letter) setup.castling |= r.right;
  const char* ep = enPassant.text;
  if (enPassant.len == 2 && ep[0] >= 'a' && ep[0] <= 'h' && ep[1] >= '1' && ep[1] <= '8')
    setup.enPassant = (ep[0] - 'a') + 8 * (ep[1] - '1');
}

// Makes pos the settled set-up: its pieces, the key and material counted from them, the
// rights, the fifty-move count and the record starting at the move number's ply.
void loadSetup(Position& pos, const PositionSetup& setup, int fiftyMoveCount, int fullMove) {
  std::memcpy(pos.pieces, setup.pieces, sizeof pos.pieces);
  std::memcpy(pos.colors, setup.colors, sizeof pos.colors);
  pos.key = 0;
  pos.material = 0;
  for (int s = 0; s < 64; s++) {
    int piece = pos.pieceOn(s);
    if (piece == ENP) continue;
    int color = pos.colors[BLACK] & BIT[s] ? BLACK : WHITE;
    pos.key ^= pieceKey(color, piece, s);
    if (piece == KING)
      pos.kingSquare[color] = s;
    else
      pos.material += color ? -pval[piece] : pval[piece];
  }
  pos.sideToMove = setup.side;
  pos.castling = setup.castling;
  pos.enPassant = setup.enPassant;
  pos.fiftyMoveCount = fiftyMoveCount;
  pos.startRecord(2 * (fullMove - 1) + pos.sideToMove);
}
}  // namespace

bool setBoardFromFen(Position& pos, const char* text) {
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
  if (!readPlacement(place, setup)) return false;
  // A side to move (when given) of w or b (upper-case letters read as white).
  if (sideW.len && std::strchr("wbWB", sideW.text[0]) == nullptr) return false;
  setup.side = sideW.len && sideW.text[0] == 'b' ? BLACK : WHITE;
  readRights(castleW, epW, setup);
  if (settlePosition(setup) != SetupFault::None) return false;

  int half = 0, full = 1;
  readInt(p, half);
  readInt(p, full);
  if (half < 0) half = 0;
  if (half > kMaxFifty) half = kMaxFifty;
  if (full < 1) full = 1;
  if (full > kMaxFullMove) full = kMaxFullMove;

  loadSetup(pos, setup, half, full);
  return true;
}

}  // namespace quandrel
