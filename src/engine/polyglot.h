// Opening books in the Polyglot format: 16-byte entries (key, move, weight, learn; all
// big-endian) sorted by the position's key, looked up by the position on the board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

class PolyglotBook {
 public:
  // Reads the whole file in place of the last one; false, with the reason in problem(),
  // when it cannot be read or is no sound book (its size is no multiple of 16 bytes or its
  // keys are out of order). The book is then empty.
  bool read(const char* filename);
  // Forgets the entries and gives their memory back (a book found damaged while playing).
  void drop();
  bool empty() const { return data_.empty(); }
  // A move of the book for pos, drawn in proportion to the weights (an entry of weight 0
  // never), or kNoMove. An entry whose move is no legal move in pos makes damaged true (with
  // the reason in problem()) and gives kNoMove.
  Move choose(const Position& pos, std::uint64_t seed, bool& damaged);
  const std::string& problem() const { return problem_; }

 private:
  std::vector<unsigned char> data_;  // the file as it is, entry after entry
  std::string problem_;
  std::uint64_t draws_ = 0;  // told apart draws seeded alike (the clock's millisecond)
  std::uint64_t keyAt(std::size_t i) const;
  unsigned fieldAt(std::size_t i, int offset, int bytes) const;
};

}  // namespace quandrel
