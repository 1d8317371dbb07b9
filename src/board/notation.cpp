#include "board/notation.h"

#include <cstring>

#include "board/position.h"

namespace quandrel {

namespace {
inline bool isFile(char c) { return c >= 'a' && c <= 'h'; }
inline bool isRank(char c) { return c >= '1' && c <= '8'; }

// After the move: check or mate signs, annotation marks and white space, nothing else.
bool isMoveEnd(const char* t) {
  while (*t == '+' || *t == '#') t++;
  while (*t == '!' || *t == '?') t++;
  while (*t == ' ' || *t == '\t' || *t == '\r' || *t == '\n') t++;
  return *t == 0;
}

// Reads move text; -1 when it is no notation, 0 when more text follows the move, else 1
// with the parsed values.
int readNotation(const char* t, ParsedMove& p) {
  if (*t >= 'A' && *t <= 'Z') {
    int color = 0;
    int piece = _getpiece(*t, color);
    if (!piece || piece == ENP) return -1;
    p.piece = piece;
    t++;
  }
  if (*t == 'x') t++;
  if (isRank(*t)) {
    p.hint = *t++;
    if (*t == 'x') t++;
  }
  if (!isFile(*t)) return -1;
  char firstFile = *t++;
  const char* after = *t == 'x' ? t + 1 : t;
  char destFile;
  if (isFile(*after)) {
    p.hint = firstFile;
    destFile = *after;
    t = after + 1;
  } else {
    destFile = firstFile;
    t = after;
  }
  if (!isRank(*t)) return -1;
  p.destination = (destFile - 'a') + 8 * (*t - '1');
  t++;
  unsigned char c = static_cast<unsigned char>(*t);
  if (c > '/' && c < 128 && c != '?') {
    int color = 0;
    if (c == '=') {
      t++;
    } else {
      if (!isFile(t[0]) || !isRank(t[1])) return -1;
      p.origin = p.destination;
      p.destination = (t[0] - 'a') + 8 * (t[1] - '1');
      t += 2;
    }
    p.promotion = _getpiece(*t, color);
    if (p.promotion) t++;
  }
  return isMoveEnd(t) ? 1 : 0;
}
}  // namespace

bool matchMove(Move m, const ParsedMove& p) {
  if (m.to() != p.destination) return false;
  if (p.origin >= 0) {
    if (m.from() != p.origin) return false;
  } else if (m.piece() != p.piece) {
    return false;
  }
  if (isFile(p.hint) && (m.from() & 7) != p.hint - 'a') return false;
  if (isRank(p.hint) && (m.from() >> 3) != p.hint - '1') return false;
  if (p.promotion && m.promotion() != p.promotion) return false;
  return true;
}

namespace {
// A text of side in a Chess960 game that names a castling: O-O or O-O-O, the king taking its
// own rook, or the king's move to its castled square. Returns the rule's castling (legal or
// not) or no move; kind is -1 for no castling text, 0 when the text is no move at all.
Move chess960Castling(const Position& pos, const char* text, int side, int& kind) {
  kind = -1;
  int queenside = -1;
  if (std::strncmp(text, "O-O-O", 5) == 0 || std::strncmp(text, "0-0-0", 5) == 0) {
    queenside = 1;
    kind = isMoveEnd(text + 5) ? 1 : 0;
  } else if (std::strncmp(text, "O-O", 3) == 0 || std::strncmp(text, "0-0", 3) == 0) {
    queenside = 0;
    kind = isMoveEnd(text + 3) ? 1 : 0;
  } else if (isFile(text[0]) && isRank(text[1]) && isFile(text[2]) && isRank(text[3]) && isMoveEnd(text + 4)) {
    int from = (text[0] - 'a') + 8 * (text[1] - '1'), to = (text[2] - 'a') + 8 * (text[3] - '1');
    if (from != pos.kingSquare[side]) return kNoMove;
    for (int i = 2 * side; i < 2 * side + 2; i++) {
      const CastlingRule& r = pos.castlingTable.rules[i];
      if (r.kingFrom != from || !(pos.castling & r.right)) continue;
      // The king's step to its castled square stays a step; onto the own rook it castles.
      if (to == r.rookFrom || (to == r.kingTo && !(kmoves[from] & BIT[to]) && to != from)) {
        kind = 1;
        return r.move;
      }
    }
    return kNoMove;
  }
  if (kind != 1) return kNoMove;
  return pos.castlingTable.rules[2 * side + queenside].move;
}
}  // namespace

int parseMove(const Position& pos, const char* text, int side, Move candidate, Move& move) {
  move = kNoMove;
  if (pos.chess960) {
    int kind;
    Move castle = chess960Castling(pos, text, side, kind);
    if (kind == 0) return 0;
    if (kind == 1) {
      MoveList legal;
      pos.generateMoves(pos.checkersOf(side), side, legal);
      if (!legal.contains(castle) || (candidate && candidate != castle)) return 0;
      move = castle;
      return 1;
    }
  }
  // Castling is read as the king's two-file move, from a rewritten copy: the text itself stays
  // as the front end wrote it (messages about the move show it).
  const char* t = text;
  if (std::strncmp(text, "O-O-O", 5) == 0) {
    if (!isMoveEnd(text + 5)) return 0;
    t = side ? "Kc8" : "Kc1";
  } else if (std::strncmp(text, "O-O", 3) == 0) {
    if (!isMoveEnd(text + 3)) return 0;
    t = side ? "Kg8" : "Kg1";
  }
  ParsedMove p;
  int read = readNotation(t, p);
  if (read <= 0) return read;
  if (candidate) {
    if (!matchMove(candidate, p)) return 0;
    move = candidate;
    return 1;
  }
  MoveList legal;
  pos.generateMoves(pos.checkersOf(side), side, legal);
  for (Move m : legal) {
    if (m.promotion() == kCastlingMark && m.piece() == KING) continue;  // read above
    if (matchMove(m, p)) {
      move = m;
      return 1;
    }
  }
  return 0;
}

void moveText(Move m, char* text, CastlingText castling) {
  char* t = text;
  if (isCastlingMove(m) && castling != CastlingText::KingMove) {
    bool kingside = isKingsideCastling(m);
    if (castling == CastlingText::Letters) {
      std::strcpy(text, kingside ? "O-O" : "O-O-O");
      return;
    }
    // A standard castling's rook stands in the corner.
    if (m.promotion() != kCastlingMark) m = Move(m.from(), (m.to() & 56) | (kingside ? 7 : 0), KING, m.side());
  }
  if (m.promotion() == kCastlingMark && m.piece() == KING) m = Move(m.from(), m.to(), KING, m.side());
  *t++ = static_cast<char>('a' + fileOf(m.from()));
  *t++ = static_cast<char>('1' + rankOf(m.from()));
  *t++ = static_cast<char>('a' + fileOf(m.to()));
  *t++ = static_cast<char>('1' + rankOf(m.to()));
  if (m.promotion()) *t++ = "*pnk.brq"[m.promotion()];
  *t = 0;
}

}  // namespace quandrel
