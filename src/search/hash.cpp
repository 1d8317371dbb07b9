#include "search/hash.h"

#include <cstring>
#include <memory>

namespace quandrel {

namespace {
// The default tables are static storage, zero when the program starts (so that start-up
// faults in none of their pages); other sizes are allocated when a search starts with them.
constexpr int kDefaultBits = 21;
HashSlot defaultScores[std::size_t{1} << kDefaultBits];
HashSlot defaultMoves[std::size_t{1} << (kDefaultBits + 1)];
int sizeBits = kDefaultBits;
std::unique_ptr<HashSlot[]> scoreTable, moveTable;
}  // namespace

std::uint64_t HASHDB_MASK = (std::uint64_t{1} << kDefaultBits) - 1;
std::uint64_t HASHDP_MASK = (std::uint64_t{1} << (kDefaultBits + 1)) - 1;
std::uint64_t hashDBKeep = HASHDB_MASK | kScoreDataMask;
std::uint64_t hashDPKeep = HASHDP_MASK | kMoveDataMask;
HashSlot* hashDB = defaultScores;
HashSlot* hashDP = defaultMoves;

int hashSizeBits(int mb) {
  if (mb < kMinHashMb) mb = kMinHashMb;
  if (mb > kMaxHashMb) mb = kMaxHashMb;
  std::uint64_t bytes = static_cast<std::uint64_t>(mb) << 20;
  int k = 0;
  while ((std::uint64_t{24} << (k + 1)) <= bytes) k++;
  return k;
}

void resizeHashTables(int mb) {
  int k = hashSizeBits(mb);
  if (k == sizeBits) return;
  scoreTable.reset();
  moveTable.reset();
  if (k == kDefaultBits) {
    hashDB = defaultScores;
    hashDP = defaultMoves;
  } else {
    scoreTable = std::make_unique<HashSlot[]>(std::size_t{1} << k);
    moveTable = std::make_unique<HashSlot[]>(std::size_t{1} << (k + 1));
    hashDB = scoreTable.get();
    hashDP = moveTable.get();
  }
  sizeBits = k;
  HASHDB_MASK = (std::uint64_t{1} << k) - 1;
  HASHDP_MASK = (std::uint64_t{1} << (k + 1)) - 1;
  hashDBKeep = HASHDB_MASK | kScoreDataMask;
  hashDPKeep = HASHDP_MASK | kMoveDataMask;
  clearHashTables();  // the default tables hold what the last search at that size left
}

std::size_t hashDBEntries() { return std::size_t{1} << sizeBits; }
std::size_t hashDPEntries() { return std::size_t{1} << (sizeBits + 1); }

int hashFullPermille() {
  constexpr std::size_t kSample = 1000;
  int used = 0;
  for (std::size_t i = 0; i < kSample && i < hashDPEntries(); i++) used += hashDP[i].load() != 0;
  return used;
}

// Between searches, when no thread reads or writes the tables: the words are plain memory.
void clearHashTables() {
  std::memset(static_cast<void*>(hashDB), 0, hashDBEntries() * sizeof(HashSlot));
  std::memset(static_cast<void*>(hashDP), 0, hashDPEntries() * sizeof(HashSlot));
}

}  // namespace quandrel
