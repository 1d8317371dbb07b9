#include "engine/polyglot.h"

#include <cstdio>
#include <cstring>

#include "board/notation.h"

namespace quandrel {

namespace {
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

std::FILE* openBookFile(const char* filename, bool binary, FileStamp& stamp, const char*& problem) {
  FileOpening result;
  std::FILE* f = openRegularFile(filename, binary, result, stamp);
  problem = result == FileOpening::Opened ? "" : result == FileOpening::NotRegular ? kIrregularBook : kUnreadableBook;
  return f;
}

namespace {
constexpr const char* kOutOfOrder = "is damaged (its keys are out of order)";
// Entries checked when a book is opened: a file of random bytes has them in order about once
// in 16! (2 * 10^13) times.
constexpr std::uint64_t kSpreadEntries = 16;

// Whether the move field can be a move at all: two squares, a promotion piece or none.
bool isMoveField(unsigned m) { return (m & 63) != ((m >> 6) & 63) && ((m >> 12) & 7) <= 4; }
}  // namespace

std::uint64_t PolyglotBook::keyAt(std::size_t i) const {
  std::uint64_t k = 0;
  const unsigned char* p = &block_[i * kEntryBytes];
  for (int b = 0; b < 8; b++) k = (k << 8) | p[b];
  return k;
}

unsigned PolyglotBook::fieldAt(std::size_t i, int offset, int bytes) const {
  unsigned v = 0;
  const unsigned char* p = &block_[i * kEntryBytes + offset];
  for (int b = 0; b < bytes; b++) v = (v << 8) | p[b];
  return v;
}

bool PolyglotBook::readEntries(std::uint64_t first, std::size_t count) {
  return seekFile(file_, static_cast<std::int64_t>(first * kEntryBytes)) &&
         std::fread(block_, kEntryBytes, count, file_) == count;
}

void PolyglotBook::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  entries_ = 0;
}

// Entries spread evenly from the first to the last (kSpreadEntries of them, or all of a
// smaller book): moves, their keys in order. The problem, or "".
const char* PolyglotBook::checkSpread() {
  std::uint64_t count = entries_ < kSpreadEntries ? entries_ : kSpreadEntries, last = entries_ - 1;
  std::uint64_t before = 0;
  for (std::uint64_t s = 0; s < count; s++) {
    // s * last / (count - 1), without overflow for any file size.
    std::uint64_t i = count == 1 ? 0 : last / (count - 1) * s + last % (count - 1) * s / (count - 1);
    if (!readEntries(i, 1)) return kUnreadableBook;
    if (keyAt(0) < before) return kOutOfOrder;
    if (!isMoveField(fieldAt(0, 8, 2))) return "is damaged (an entry holds no move)";
    before = keyAt(0);
  }
  return "";
}

bool PolyglotBook::open(const char* filename) {
  close();
  file_ = openBookFile(filename, true, stamp_, problem_);
  if (!file_) return false;
  // Unbuffered: each lookup reads what it needs into block_, and stdio allocates no buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  entries_ = static_cast<std::uint64_t>(stamp_.size) / kEntryBytes;
  if (stamp_.size % kEntryBytes)
    problem_ = "is damaged (its size is no multiple of 16 bytes)";
  else if (entries_ == 0)
    problem_ = "is empty";
  else
    problem_ = checkSpread();
  if (*problem_) close();
  return *problem_ == 0;
}

Move PolyglotBook::damage(const char* problem, bool& damaged) {
  problem_ = problem;
  damaged = true;
  return kNoMove;
}

Move PolyglotBook::choose(const Position& pos, std::uint64_t seed, bool& damaged) {
  damaged = false;
  FileStamp now;
  if (!file_) return kNoMove;
  if (!stampOf(file_, now) || !(now == stamp_)) {
    close();  // written anew while a game used it: the next game opens it again
    return kNoMove;
  }
  // The first entry of the key, by halving. Every key read lies between the nearest keys read
  // before it on either side, or the book is out of order.
  std::uint64_t key = polyglotKey(pos);
  std::uint64_t lo = 0, hi = entries_, below = 0, above = ~std::uint64_t{0};
  while (lo < hi) {
    std::uint64_t mid = lo + (hi - lo) / 2;
    if (!readEntries(mid, 1)) {
      close();
      return kNoMove;
    }
    std::uint64_t k = keyAt(0);
    if (k < below || k > above) return damage(kOutOfOrder, damaged);
    if (k < key) {
      lo = mid + 1;
      below = k;
    } else {
      hi = mid;
      above = k;
    }
  }
  // The key's entries and the one after them.
  std::uint64_t left = entries_ - lo;
  std::size_t count = left < kMaxPositionEntries + 1 ? static_cast<std::size_t>(left) : kMaxPositionEntries + 1;
  if (count == 0) return kNoMove;
  if (!readEntries(lo, count)) {
    close();
    return kNoMove;
  }
  std::size_t end = 0;
  std::uint64_t total = 0;
  for (; end < count && keyAt(end) == key; end++) total += fieldAt(end, 10, 2);
  if (end > static_cast<std::size_t>(kMaxPositionEntries))
    return damage("is damaged (a position has more entries than moves)", damaged);
  if (end < count && keyAt(end) < key) return damage(kOutOfOrder, damaged);
  if (total == 0) return kNoMove;
  std::uint64_t r = splitMix(seed ^ splitMix(++draws_)) % total;
  std::size_t pick = 0;
  for (; pick < end; pick++) {
    unsigned w = fieldAt(pick, 10, 2);
    if (r < w) break;
    r -= w;
  }
  // The move: to file, to rank, from file, from rank, promotion (0 none, 1 knight .. 4 queen).
  unsigned m = fieldAt(pick, 8, 2);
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
  if (promotion > 4) {
    text[0] = 0;
  } else if (promotion) {
    text[4] = " nbrq"[promotion];
  }
  Move move = kNoMove;
  if (!text[0] || parseMove(pos, text, pos.sideToMove, kNoMove, move) <= 0)
    return damage("is damaged (a move of the book is illegal in its position)", damaged);
  return move;
}

}  // namespace quandrel
