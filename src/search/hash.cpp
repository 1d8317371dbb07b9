#include "search/hash.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "board/platform.h"

namespace quandrel {

namespace {
// The default tables: static storage, zero when the program starts. One table object at a time
// uses them.
constexpr int kDefaultBits = 21;
HashSlot defaultScores[std::size_t{1} << kDefaultBits];
HashSlot defaultMoves[std::size_t{1} << (kDefaultBits + 1)];
std::atomic<bool> defaultTaken{false};
}  // namespace

void clearDefaultHashStorage() {
  std::memset(static_cast<void*>(defaultScores), 0, sizeof defaultScores);
  std::memset(static_cast<void*>(defaultMoves), 0, sizeof defaultMoves);
}

int hashSizeBits(int mb) {
  if (mb < kMinHashMb) mb = kMinHashMb;
  if (mb > kMaxHashMb) mb = kMaxHashMb;
  std::uint64_t bytes = static_cast<std::uint64_t>(mb) << 20;
  int k = 0;
  while ((std::uint64_t{24} << (k + 1)) <= bytes) k++;
  return k;
}

namespace {
// The bytes of a table of 2^bits slots.
std::size_t slotBytes(int bits) { return (std::size_t{1} << bits) * sizeof(HashSlot); }

// The slots of two tables (2^bits and 2^(bits+1)) from the system, zero and untouched; false
// (nothing taken) when there is not that much memory.
bool allocateSlots(int bits, HashSlot*& scoreSlots, HashSlot*& moveSlots) {
  scoreSlots = static_cast<HashSlot*>(allocatePages(slotBytes(bits)));
  moveSlots = static_cast<HashSlot*>(allocatePages(slotBytes(bits + 1)));
  if (scoreSlots && moveSlots) return true;
  freePages(scoreSlots, slotBytes(bits));
  freePages(moveSlots, slotBytes(bits + 1));
  return false;
}
}  // namespace

TranspositionTable::TranspositionTable() {
  ownsDefault_ = !defaultTaken.exchange(true);
  if (ownsDefault_) {
    use(defaultScores, defaultMoves, kDefaultBits);
  } else {
    if (!allocateSlots(kDefaultBits, allocatedScores_, allocatedMoves_)) std::abort();
    use(allocatedScores_, allocatedMoves_, kDefaultBits);
  }
}

TranspositionTable::~TranspositionTable() {
  freeAllocated();
  if (ownsDefault_) defaultTaken.store(false);
}

void TranspositionTable::freeAllocated() {
  freePages(allocatedScores_, slotBytes(sizeBits_));
  freePages(allocatedMoves_, slotBytes(sizeBits_ + 1));
  allocatedScores_ = allocatedMoves_ = nullptr;
}

void TranspositionTable::use(HashSlot* scoreSlots, HashSlot* moveSlots, int bits) {
  scores = scoreSlots;
  moves = moveSlots;
  sizeBits_ = bits;
  scoreMask = (std::uint64_t{1} << bits) - 1;
  moveMask = (std::uint64_t{1} << (bits + 1)) - 1;
  scoreKeep = scoreMask | kScoreDataMask;
  moveKeep = moveMask | kMoveDataMask;
}

bool TranspositionTable::resize(int mb) {
  int k = hashSizeBits(mb);
  if (k == sizeBits_) return true;
  bool toDefault = k == kDefaultBits && ownsDefault_;
  HashSlot* scoreSlots = defaultScores;
  HashSlot* moveSlots = defaultMoves;
  if (!toDefault && !allocateSlots(k, scoreSlots, moveSlots)) return false;
  // The memory of the tables left goes back to the system at once.
  if (scores == defaultScores) {
    releasePages(defaultScores, sizeof defaultScores);
    releasePages(defaultMoves, sizeof defaultMoves);
  }
  freeAllocated();
  if (!toDefault) {
    allocatedScores_ = scoreSlots;
    allocatedMoves_ = moveSlots;
  }
  use(scoreSlots, moveSlots, k);
  clear();  // takes every page now, so that no search spends its time on that
  return true;
}

int TranspositionTable::fullPermille() const {
  constexpr std::size_t kSample = 1000;
  int used = 0;
  for (std::size_t i = 0; i < kSample && i < moveEntries(); i++) used += moves[i].load() != 0;
  return used;
}

// Between searches, when no thread reads or writes the tables: the words are plain memory.
void TranspositionTable::clear() {
  std::memset(static_cast<void*>(scores), 0, scoreEntries() * sizeof(HashSlot));
  std::memset(static_cast<void*>(moves), 0, moveEntries() * sizeof(HashSlot));
}

}  // namespace quandrel
