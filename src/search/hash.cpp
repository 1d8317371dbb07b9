/*
 * Sets up, resizes and empties the score and move tables that the search threads probe. One table
 * object at a time claims the static arrays through an atomic flag, and others allocate theirs.
 * Each change of storage goes through use(), which keeps pointers, size and masks in step.
 * Resizing replaces the storage, so no thread may be probing then.
 */
#include "search/hash.h"

#include <atomic>
#include <cstring>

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

// A step k costs 8 bytes times 2^k + 2^(k+1) slots. 48 MB gives exactly 21, and 64 MB also gives
// 21, since 22 needs 96 MB.
int hashSizeBits(int mb) {
  if (mb < kMinHashMb) mb = kMinHashMb;
  if (mb > kMaxHashMb) mb = kMaxHashMb;
  std::uint64_t bytes = static_cast<std::uint64_t>(mb) << 20;
  int k = 0;
  while ((std::uint64_t{24} << (k + 1)) <= bytes) k++;
  return k;
}

TranspositionTable::TranspositionTable() {
  // exchange returns the old flag, so of several constructors running at once only one sees false.
  ownsDefault_ = !defaultTaken.exchange(true);
  if (ownsDefault_) {
    use(defaultScores, defaultMoves, kDefaultBits);
  } else {
    allocatedScores_ = new HashSlot[std::size_t{1} << kDefaultBits]();
    allocatedMoves_ = new HashSlot[std::size_t{1} << (kDefaultBits + 1)]();
    use(allocatedScores_, allocatedMoves_, kDefaultBits);
  }
}

TranspositionTable::~TranspositionTable() {
  delete[] allocatedScores_;
  delete[] allocatedMoves_;
  if (ownsDefault_) defaultTaken.store(false);
}

void TranspositionTable::use(HashSlot* scoreSlots, HashSlot* moveSlots, int bits) {
  scores = scoreSlots;
  moves = moveSlots;
  sizeBits_ = bits;
  scoreMask = (std::uint64_t{1} << bits) - 1;
  moveMask = (std::uint64_t{1} << (bits + 1)) - 1;
  // With 21 index bits the 17 score data bits lie inside the index mask, leaving 43 key bits to
  // check; at 15 bits the data mask is the wider one.
  scoreKeep = scoreMask | kScoreDataMask;
  moveKeep = moveMask | kMoveDataMask;
}

void TranspositionTable::resize(int mb) {
  int k = hashSizeBits(mb);
  if (k == sizeBits_) return;
  delete[] allocatedScores_;
  delete[] allocatedMoves_;
  // Without this the branch for the default size, which allocates nothing, would leave freed
  // pointers for the destructor to delete again.
  allocatedScores_ = allocatedMoves_ = nullptr;
  if (k == kDefaultBits && ownsDefault_) {
    use(defaultScores, defaultMoves, k);
  } else {
    allocatedScores_ = new HashSlot[std::size_t{1} << k]();
    allocatedMoves_ = new HashSlot[std::size_t{1} << (k + 1)]();
    use(allocatedScores_, allocatedMoves_, k);
  }
  clear();  // the default tables hold what the last search at that size left
}

int TranspositionTable::fullPermille() const {
  constexpr std::size_t kSample = 1000;
  int used = 0;
  // With 1000 slots sampled, the count is already the permille.
  for (std::size_t i = 0; i < kSample && i < moveEntries(); i++) used += moves[i].load() != 0;
  return used;
}

// Between searches, when no thread reads or writes the tables: the words are plain memory.
void TranspositionTable::clear() {
  std::memset(static_cast<void*>(scores), 0, scoreEntries() * sizeof(HashSlot));
  std::memset(static_cast<void*>(moves), 0, moveEntries() * sizeof(HashSlot));
}

}  // namespace quandrel
