/*
 * Finds book moves in a file kept in memory as raw bytes, decoded at each access. read loads the
 * file and accepts it only with whole entries in key order, because choose finds a position by
 * binary search. choose then draws among the entries with that key by weight and turns the packed
 * move into text, so that parseMove decides whether it is legal. Both leave the reason for a
 * failure in problem_.
 */
#include "engine/polyglot.h"

#include <cstdio>
#include <cstring>

#include "board/notation.h"

namespace quandrel {

namespace {
constexpr int kEntryBytes = 16;
// Offsets into kPolyglotRandom: 12 piece kinds times 64 squares fill 0 to 767, then come four
// castling rights, eight en-passant files and one entry for the turn, 781 in all.
constexpr int kCastlingKeys = 768, kEnPassantKeys = 772, kTurnKey = 780;

// The format's piece kinds: black pawn 0, white pawn 1, black knight 2 and so on to the
// white king, 11.
int kindOf(int type) {
  switch (type) {
    case PAWN:
      return 0;
    case KNIGHT:
      return 1;
    case BISHOP:
      return 2;
    case ROOK:
      return 3;
    case QUEEN:
      return 4;
    default:
      return 5;  // KING
  }
}

std::uint64_t splitMix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}
}  // namespace

std::uint64_t polyglotKey(const Position& pos) {
  std::uint64_t key = 0;
  for (int sq = 0; sq < 64; sq++) {
    int type = pos.pieceOn(sq);
    // The en-passant marker is no piece; it enters the key by its file further down.
    if (type == ENP || type == NONE) continue;
    int white = (pos.colors[WHITE] >> sq) & 1 ? 1 : 0;
    // A white knight on g1 (square 6) takes entry 64 * (2 * 1 + 1) + 6 = 198.
    key ^= kPolyglotRandom[64 * (2 * kindOf(type) + white) + sq];
  }
  if (pos.castling & kWhiteKingside) key ^= kPolyglotRandom[kCastlingKeys + 0];
  if (pos.castling & kWhiteQueenside) key ^= kPolyglotRandom[kCastlingKeys + 1];
  if (pos.castling & kBlackKingside) key ^= kPolyglotRandom[kCastlingKeys + 2];
  if (pos.castling & kBlackQueenside) key ^= kPolyglotRandom[kCastlingKeys + 3];
  if (int ep = pos.enPassant) {
    int side = pos.sideToMove, file = ep & 7;
    // With white to move and en passant on e6 (44), the pushed pawn is on e5 (36) and white pawns
    // on 35 or 37 count. The file tests keep the neighbours from wrapping round the board's edge.
    int pushed = side == WHITE ? ep - 8 : ep + 8;  // the pawn that made the double step
    Bitboard ours = pos.pieces[PAWN] & pos.colors[side];
    bool beside = (file > 0 && ((ours >> (pushed - 1)) & 1)) || (file < 7 && ((ours >> (pushed + 1)) & 1));
    if (beside) key ^= kPolyglotRandom[kEnPassantKeys + file];
  }
  if (pos.sideToMove == WHITE) key ^= kPolyglotRandom[kTurnKey];
  return key;
}

bool isPolyglotFileName(const char* filename) {
  std::size_t n = std::strlen(filename);
  if (n < 4) return false;
  const char* e = filename + n - 4;
  return e[0] == '.' && (e[1] | 32) == 'b' && (e[2] | 32) == 'i' && (e[3] | 32) == 'n';
}

std::uint64_t PolyglotBook::keyAt(std::size_t i) const {
  std::uint64_t k = 0;
  // Shifting byte by byte reads the big-endian key alike on every machine.
  const unsigned char* p = &data_[i * kEntryBytes];
  for (int b = 0; b < 8; b++) k = (k << 8) | p[b];
  return k;
}

unsigned PolyglotBook::fieldAt(std::size_t i, int offset, int bytes) const {
  unsigned v = 0;
  const unsigned char* p = &data_[i * kEntryBytes + offset];
  for (int b = 0; b < bytes; b++) v = (v << 8) | p[b];
  return v;
}

// Swapping with an empty temporary frees the memory; clear() would keep the capacity.
void PolyglotBook::drop() { std::vector<unsigned char>().swap(data_); }

bool PolyglotBook::read(const char* filename) {
  drop();
  problem_.clear();
  std::FILE* f = std::fopen(filename, "rb");
  if (!f) {
    problem_ = "cannot be read";
    return false;
  }
  // The last book's memory is given back first, and the file read in one piece into a buffer
  // of its size: the entries are never held twice, not even while a buffer grows.
  long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
  bool failed = size < 0 || std::fseek(f, 0, SEEK_SET) != 0;
  // An empty file skips this step and passes the checks below, so read succeeds with an empty
  // book.
  if (!failed && size > 0) {
    data_.resize(static_cast<std::size_t>(size));
    failed = std::fread(data_.data(), 1, data_.size(), f) != data_.size();
  }
  std::fclose(f);
  if (failed) {
    problem_ = "cannot be read";
  } else if (data_.size() % kEntryBytes) {
    problem_ = "is damaged (its size is no multiple of 16 bytes)";
  } else {
    std::size_t n = data_.size() / kEntryBytes;
    // Equal neighbouring keys are in order: a position has one entry for each of its moves.
    for (std::size_t i = 1; i < n && problem_.empty(); i++)
      if (keyAt(i) < keyAt(i - 1)) problem_ = "is damaged (its keys are out of order)";
  }
  if (!problem_.empty()) {
    drop();
    return false;
  }
  return true;
}

Move PolyglotBook::choose(const Position& pos, std::uint64_t seed, bool& damaged) {
  damaged = false;
  std::size_t n = data_.size() / kEntryBytes;
  std::uint64_t key = polyglotKey(pos);
  std::size_t lo = 0, hi = n;
  // Ends with lo at the first entry whose key is not below the wanted one, or at n.
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (keyAt(mid) < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  std::uint64_t total = 0;
  std::size_t end = lo;
  for (; end < n && keyAt(end) == key; end++) total += fieldAt(end, 10, 2);
  // Covers both a position not in the book and one whose weights are all 0, and keeps the modulo
  // below from dividing by zero.
  if (total == 0) return kNoMove;
  std::uint64_t r = splitMix(seed ^ splitMix(++draws_)) % total;
  std::size_t pick = lo;
  // With weights 3 and 1, r runs from 0 to 3: 0 to 2 pick the first entry, 3 leaves 0 and picks
  // the second.
  for (; pick < end; pick++) {
    unsigned w = fieldAt(pick, 10, 2);
    if (r < w) break;
    r -= w;
  }
  // The move: to file, to rank, from file, from rank, promotion (0 none, 1 knight .. 4 queen).
  unsigned m = fieldAt(pick, 8, 2);
  // For example, 796 is 12 * 64 + 28: from e2 to e4.
  int to = m & 63, from = (m >> 6) & 63, promotion = (m >> 12) & 7;
  // Castling is written as the king taking its own rook.
  if (from == pos.kingSquare[pos.sideToMove] && (from == 4 || from == 60) && (to == from + 3 || to == from - 4))
    to = to > from ? from + 2 : from - 2;
  char text[8] = {static_cast<char>('a' + (from & 7)),
                  static_cast<char>('1' + (from >> 3)),
                  static_cast<char>('a' + (to & 7)),
                  static_cast<char>('1' + (to >> 3)),
                  0,
                  0,
                  0,
                  0};
  // Values 5 to 7 name no piece; the emptied text is then reported as damage without being parsed.
  if (promotion > 4) {
    text[0] = 0;
  } else if (promotion) {
    text[4] = " nbrq"[promotion];
  }
  Move move = kNoMove;
  if (!text[0] || parseMove(pos, text, pos.sideToMove, kNoMove, move) <= 0) {
    problem_ = "is damaged (a move of the book is illegal in its position)";
    damaged = true;
    return kNoMove;
  }
  return move;
}

}  // namespace quandrel
