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

// Reads the castling field: KQkq (the outermost rook on that side of the king in Chess960, the
// corner rook in standard chess) and the rook's file letter (HAha: Shredder-FEN, or X-FEN's
// inner rook). A right needs the king on its first rank and the rook there; a right that
// standard chess has no castling for is dropped unless the game is Chess960. Other
// characters are passed over.
void readCastling(PositionSetup& setup, const Word& field, bool chess960) {
  int kingFrom[4], rookFrom[4];
  for (int i = 0; i < 4; i++) {
    kingFrom[i] = kCastlingRules[i].kingFrom;
    rookFrom[i] = kCastlingRules[i].rookFrom;
  }
  for (int i = 0; i < field.len; i++) {
    char ch = field.text[i];
    int color = ch >= 'a' && ch <= 'z' ? BLACK : WHITE;
    char up = color == BLACK ? static_cast<char>(ch - 'a' + 'A') : ch;
    int base = color == WHITE ? 0 : 56;
    Bitboard king = setup.pieces[KING] & setup.colors[color];
    if (!king) continue;
    int k = getLowestBit(king);
    if (rankOf(k) != rankOf(base)) continue;
    Bitboard rooks = setup.pieces[ROOK] & setup.colors[color] & (Bitboard{0xFF} << base);
    Bitboard above = rooks & ~((BIT[k] << 1) - 1), below = rooks & (BIT[k] - 1);
    int rook = -1;
    if (up == 'K') {
      if (above) rook = 63 - __builtin_clzll(above);
    } else if (up == 'Q') {
      if (below) rook = getLowestBit(below);
    } else if (up >= 'A' && up <= 'H') {
      rook = base + (up - 'A');
      if (!(rooks & BIT[rook])) rook = -1;
    }
    if (rook < 0 || rook == k) continue;
    int rule = 2 * color + (rook < k ? 1 : 0);
    CastlingRule r = makeCastlingRule(kCastlingRules[rule].right, k, rook);
    if (!chess960 && !(r.move == kCastlingRules[rule].move && r.rookFrom == kCastlingRules[rule].rookFrom)) continue;
    kingFrom[rule] = k;
    rookFrom[rule] = rook;
    setup.castling |= r.right;
  }
  setup.castlingTable = makeCastlingTable(kingFrom, rookFrom);
}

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

// The castling rights (see readCastling) and the en-passant square (anything but a square is
// none).
void readRights(const Word& castling, const Word& enPassant, bool chess960, PositionSetup& setup) {
  readCastling(setup, castling, chess960);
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
  pos.castlingTable = setup.castlingTable;
  pos.enPassant = setup.enPassant;
  pos.fiftyMoveCount = fiftyMoveCount;
  pos.startRecord(2 * (fullMove - 1) + pos.sideToMove);
}

// The FEN of pos, or with mirror of its colour-exchanged twin.
std::string writeFen(const Position& pos, bool mirror) {
  static const char letters[] = "?pnk?brq";
  const int flip = mirror ? 56 : 0;  // the square of the same file on the mirrored rank
  std::string fen;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int s = (8 * rank + file) ^ flip;
      int p = pos.pieceOn(s);
      if (p == ENP) {
        empty++;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      bool white = ((pos.colors[WHITE] & BIT[s]) != 0) != mirror;
      fen += white ? static_cast<char>(letters[p] - 'a' + 'A') : letters[p];
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (rank) fen += '/';
  }
  fen += (pos.sideToMove == WHITE) != mirror ? " w " : " b ";
  std::string rights;
  // The rules are white's two castlings, then black's: rule i ^ 2 is rule i of the other side.
  for (int i = 0; i < 4; i++)
    if (pos.castling & kCastlingRules[mirror ? i ^ 2 : i].right) rights += kCastlingRules[i].letter;
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  if (int ep = pos.enPassant) {
    ep ^= flip;
    fen += static_cast<char>('a' + (ep & 7));
    fen += static_cast<char>('1' + (ep >> 3));
  } else {
    fen += '-';
  }
  return fen + ' ' + std::to_string(pos.fiftyMoveCount) + ' ' + std::to_string(pos.gamePly / 2 + 1);
}

}  // namespace

std::string fenOf(const Position& pos) { return writeFen(pos, false); }
std::string mirroredFenOf(const Position& pos) { return writeFen(pos, true); }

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
  // A side to move (when given) of w or b.
  if (sideW.len && sideW.text[0] != 'w' && sideW.text[0] != 'b') return false;
  setup.side = sideW.len && sideW.text[0] == 'b' ? BLACK : WHITE;
  readRights(castleW, epW, pos.chess960, setup);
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
