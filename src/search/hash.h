// The two hash tables, shared by all search threads: score words, and best moves. The classic
// search's score entries (bounds keyed with the remaining depth) are encoded here; the strong
// search keeps entries of its own in the same words (search/strong/table.h).
//
// An entry is one 64-bit word: the data in its low bits, the key's bits above the table's index
// (and above the data) in the rest. The threads read and write the words without locks; a word
// written by two threads at once (in two halves on i386) holds its data and its key bits from
// the same half or fails its key check, and a move from the table is checked against the
// position before it is played (Worker::tableMove).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "board/types.h"

namespace quandrel {

// One table word, read and written with relaxed atomics. Where the machine word holds 64 bits
// it is one plain load and store. On i386 it is two 32-bit halves, the high one stored as
// high ^ low, so that halves of two different entries read together fail the key check.
// The words are plain integers reached through std::atomic_ref: a table of them in static
// storage is zero without any code at start-up, so none of its pages is touched before a
// search writes there (an array of std::atomic is cleared by a constructor at start-up).
struct HashSlotWide {
  alignas(std::atomic_ref<std::uint64_t>::required_alignment) std::uint64_t w;
  std::uint64_t load() const { return std::atomic_ref(const_cast<std::uint64_t&>(w)).load(std::memory_order_relaxed); }
  void store(std::uint64_t v) { std::atomic_ref(w).store(v, std::memory_order_relaxed); }
};
struct HashSlotHalves {
  std::uint32_t lo, hi;
  std::uint64_t load() const {
    std::uint32_t l = std::atomic_ref(const_cast<std::uint32_t&>(lo)).load(std::memory_order_relaxed);
    std::uint32_t h = std::atomic_ref(const_cast<std::uint32_t&>(hi)).load(std::memory_order_relaxed);
    return l | static_cast<std::uint64_t>(h ^ l) << 32;
  }
  void store(std::uint64_t v) {
    std::uint32_t l = static_cast<std::uint32_t>(v);
    std::atomic_ref(lo).store(l, std::memory_order_relaxed);
    std::atomic_ref(hi).store(static_cast<std::uint32_t>(v >> 32) ^ l, std::memory_order_relaxed);
  }
};
struct HashSlot : std::conditional_t<sizeof(void*) >= 8, HashSlotWide, HashSlotHalves> {
  operator std::uint64_t() const { return load(); }
  HashSlot& operator=(std::uint64_t v) {
    store(v);
    return *this;
  }
};

// The data bits of the entries. A score entry holds the score biased by kScoreBias in its low
// kScoreBits bits and the upper-bound flag above them; a move entry holds the move's word.
inline constexpr int kScoreBits = 16;
inline constexpr int kScoreBias = 1 << (kScoreBits - 1);
inline constexpr std::uint64_t kScoreMask = (std::uint64_t{1} << kScoreBits) - 1;
inline constexpr std::uint64_t kUpperBoundFlag = std::uint64_t{1} << kScoreBits;
inline constexpr std::uint64_t kScoreDataMask = (kUpperBoundFlag << 1) - 1;
inline constexpr std::uint64_t kMoveDataMask = (std::uint64_t{1} << Move::kMoveBits) - 1;
static_assert(kScoreBias > 32000 + 1, "every score, mates included, fits the score field");

// The default size, 48 MB: 2^21 score entries and 2^22 move entries. The least and the most a
// setting may ask for (the most fits the address space of the i386 build, 768 MB used).
inline constexpr int kDefaultHashMb = 48;
inline constexpr int kMinHashMb = 1;
inline constexpr int kMaxHashMb = 1024;

// Empties the default tables' static storage (between searches), whichever table uses it.
void clearDefaultHashStorage();

// The largest tables that fit in mb megabytes (clamped to the limits above): 2^k score entries
// and 2^(k+1) move entries, 24 * 2^k bytes.
int hashSizeBits(int mb);

// The two tables the threads of one search share: score bounds keyed with the remaining depth,
// and best moves. The first table made uses static storage of the default size (zero when the
// program starts, so that start-up touches none of its pages); other sizes, and the tables of
// any further table object, are allocated when a search starts with them.
class TranspositionTable {
 public:
  TranspositionTable();
  ~TranspositionTable();
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;

  // Sizes the tables for mb megabytes and clears them (nothing happens when the size stays).
  void resize(int mb);
  // Between searches, when no thread reads or writes the tables.
  void clear();
  std::size_t scoreEntries() const { return std::size_t{1} << sizeBits_; }
  std::size_t moveEntries() const { return std::size_t{1} << (sizeBits_ + 1); }
  // Permille of the move table's first 1000 slots in use (UCI's hashfull).
  int fullPermille() const;

  // Score table: true on a match, with the score and whether it is an upper bound.
  bool probeScore(HashKey key, int& score, bool& upper) const {
    std::uint64_t e = scores[key & scoreMask].load();
    if ((e ^ key) & ~scoreKeep) return false;
    score = static_cast<int>(e & kScoreMask) - kScoreBias;
    upper = (e & kUpperBoundFlag) != 0;
    return true;
  }
  void storeScore(HashKey key, int score, bool upper) {
    scores[key & scoreMask].store((key & ~scoreKeep) | (upper ? kUpperBoundFlag : 0) |
                                  static_cast<std::uint64_t>(score + kScoreBias));
  }
  // Best-move table: no move when the slot holds none for this position.
  Move probeMove(HashKey key) const {
    std::uint64_t e = moves[key & moveMask].load();
    if ((e ^ key) & ~moveKeep) return kNoMove;
    return Move::fromBits(static_cast<std::uint32_t>(e & kMoveDataMask));
  }
  void storeMove(HashKey key, Move m) { moves[key & moveMask].store((key & ~moveKeep) | std::uint64_t{m.bits()}); }

  // The tables as sized: the entries, the index masks, and the masks of the bits that are not
  // key bits in an entry (the index or the data, whichever is wider).
  HashSlot* scores;
  HashSlot* moves;
  std::uint64_t scoreMask, moveMask, scoreKeep, moveKeep;

 private:
  void use(HashSlot* scoreSlots, HashSlot* moveSlots, int bits);
  int sizeBits_;
  bool ownsDefault_;
  HashSlot* allocatedScores_ = nullptr;
  HashSlot* allocatedMoves_ = nullptr;
};

}  // namespace quandrel
