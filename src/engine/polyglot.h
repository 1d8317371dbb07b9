// Opening books in the Polyglot format: 16-byte entries (key, move, weight, learn; all
// big-endian) sorted by the position's key, looked up by the position on the board.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/platform.h"
#include "board/position.h"
#include "board/types.h"

namespace quandrel {

inline constexpr int kPolyglotRandomCount = 781;
extern const std::uint64_t kPolyglotRandom[kPolyglotRandomCount];

// The position's key in the Polyglot format (the en-passant file counts only when a pawn of
// the side to move stands beside the pawn that made the double step).
std::uint64_t polyglotKey(const Position& pos);

// Whether a book file is named as a Polyglot book (its name ends in .bin, in any case).
bool isPolyglotFileName(const char* filename);

// What the readers say of a book file that cannot be opened, and of one that is no regular
// file (a folder, a device or a pipe: never opened). Arrays, so that each is one object and
// the readers tell them by address in every build.
inline constexpr char kUnreadableBook[] = "cannot be read";
inline constexpr char kIrregularBook[] = "is no regular file";

// Opens a book file for reading when it is a regular file; else nullptr, with the problem
// (kUnreadableBook or kIrregularBook). The stamp tells the file as it is now.
std::FILE* openBookFile(const char* filename, bool binary, FileStamp& stamp, const char*& problem);

// A Polyglot book looked up in its file: the file stays open, and is never read into memory.
class PolyglotBook {
 public:
  // More entries than any position has moves (218 at most): a key with more is damage.
  static constexpr int kMaxPositionEntries = 256;
  static constexpr int kEntryBytes = 16;

  PolyglotBook() = default;
  PolyglotBook(const PolyglotBook&) = delete;
  PolyglotBook& operator=(const PolyglotBook&) = delete;
  ~PolyglotBook() { close(); }

  // Opens the file in place of the last one and checks what can be checked without reading
  // it all: its size is a multiple of 16 bytes and not 0, and entries spread over it (the
  // first and the last among them) are moves with their keys in order. False, with the
  // reason in problem(), when the file cannot be opened or fails a check; the book is then
  // empty.
  bool open(const char* filename);
  // Closes the file (a book found damaged, or changed while a game used it).
  void close();
  bool empty() const { return file_ == nullptr; }
  // A move of the book for pos, drawn in proportion to the weights (an entry of weight 0
  // never), or kNoMove. damaged is set (with the reason in problem()) when what is read
  // shows damage: keys out of order, a key with too many entries, a move that is no legal
  // move in pos. A file that changed since it was opened (or cannot be read) is closed and
  // gives kNoMove. Reads only the entries the lookup needs; allocates nothing.
  Move choose(const Position& pos, std::uint64_t seed, bool& damaged);
  // The reason of the last failure ("" when there was none).
  const char* problem() const { return problem_; }
  // The file as it was when it was opened (also after it is closed).
  const FileStamp& stamp() const { return stamp_; }

 private:
  std::FILE* file_ = nullptr;
  FileStamp stamp_;
  std::uint64_t entries_ = 0;
  const char* problem_ = "";
  std::uint64_t draws_ = 0;  // told apart draws seeded alike (the clock's millisecond)
  // The entries last read: one, or those of a key (and the next one).
  unsigned char block_[(kMaxPositionEntries + 1) * kEntryBytes] = {};

  bool readEntries(std::uint64_t first, std::size_t count);
  const char* checkSpread();
  std::uint64_t keyAt(std::size_t i) const;
  unsigned fieldAt(std::size_t i, int offset, int bytes) const;
  Move damage(const char* problem, bool& damaged);
};

}  // namespace quandrel
