// The strong search's entries in the pool table's score words (search/hash.h): exact, lower
// and upper scores with the depth they were searched to, keyed with the position alone. A
// deeper entry answers a shallower probe; mate scores count from the node, not the root.
#pragma once

#include <cstdint>

#include "search/hash.h"
#include "search/search.h"

namespace quandrel {

enum class Bound : int { None = 0, Upper = 1, Lower = 2, Exact = 3 };

// An entry: the biased score in the low kScoreBits bits (as the classic entries), the depth
// (kBoundDepthBits bits) and the bound (2 bits) above them, the key's bits in the rest.
inline constexpr int kBoundDepthShift = kScoreBits;
inline constexpr int kBoundDepthBits = 7;
inline constexpr int kBoundDepthMask = (1 << kBoundDepthBits) - 1;
inline constexpr int kBoundShift = kScoreBits + kBoundDepthBits;
inline constexpr std::uint64_t kBoundDataMask = (std::uint64_t{1} << (kBoundShift + 2)) - 1;
static_assert(kMaxPly - 1 <= kBoundDepthMask, "every depth fits the depth field");
static_assert(kBoundShift + 2 <= 32, "the data stays in the low half, below the key bits");

struct BoundEntry {
  int score;
  int depth;
  Bound bound;
};

// The strong search's view of the pool's table (which it shares with the move table).
class BoundTable {
 public:
  explicit BoundTable(TranspositionTable*& table) : table_(table) {}

  bool probe(HashKey key, BoundEntry& out) const {
    const TranspositionTable& t = *table_;
    std::uint64_t e = t.scores[key & t.scoreMask].load();
    if ((e ^ key) & ~keep(t)) return false;
    out.bound = static_cast<Bound>((e >> kBoundShift) & 3);
    if (out.bound == Bound::None) return false;
    out.score = static_cast<int>(e & kScoreMask) - kScoreBias;
    out.depth = static_cast<int>((e >> kBoundDepthShift) & kBoundDepthMask);
    return true;
  }
  // An entry of another position is replaced, one of the same position only by a search at
  // least as deep less one ply, or by an exact score.
  void store(HashKey key, int depth, Bound bound, int score) {
    TranspositionTable& t = *table_;
    HashSlot& slot = t.scores[key & t.scoreMask];
    std::uint64_t e = slot.load();
    if (!((e ^ key) & ~keep(t)) && bound != Bound::Exact &&
        static_cast<int>((e >> kBoundDepthShift) & kBoundDepthMask) > depth + 1)
      return;
    slot.store((key & ~keep(t)) | static_cast<std::uint64_t>(bound) << kBoundShift |
               static_cast<std::uint64_t>(depth & kBoundDepthMask) << kBoundDepthShift |
               static_cast<std::uint64_t>(score + kScoreBias));
  }

  // Mate scores in the table count from the node, not from the root.
  static int toTable(int score, int ply) {
    return score >= kMate - kMaxPly ? score + ply : score <= kMaxPly - kMate ? score - ply : score;
  }
  static int fromTable(int score, int ply) {
    return score >= kMate - kMaxPly ? score - ply : score <= kMaxPly - kMate ? score + ply : score;
  }

 private:
  // The bits of an entry that are not key bits: the index or the data, whichever is wider.
  static std::uint64_t keep(const TranspositionTable& t) { return t.scoreMask | kBoundDataMask; }
  TranspositionTable*& table_;  // the worker's pointer to the pool's table, set by the pool
};

}  // namespace quandrel
