#include "search/hash.h"

#include <memory>

namespace quandrel {

namespace {
int sizeBits = 0;
std::unique_ptr<HashSlot[]> scoreTable, moveTable;
}  // namespace

std::uint64_t HASHDB_MASK;
std::uint64_t HASHDP_MASK;
std::uint64_t hashDBKeep;
std::uint64_t hashDPKeep;
HashSlot* hashDB;
HashSlot* hashDP;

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
  scoreTable = std::make_unique<HashSlot[]>(std::size_t{1} << k);
  moveTable = std::make_unique<HashSlot[]>(std::size_t{1} << (k + 1));
  sizeBits = k;
  hashDB = scoreTable.get();
  hashDP = moveTable.get();
  HASHDB_MASK = (std::uint64_t{1} << k) - 1;
  HASHDP_MASK = (std::uint64_t{1} << (k + 1)) - 1;
  hashDBKeep = HASHDB_MASK | kScoreDataMask;
  hashDPKeep = HASHDP_MASK | kMoveDataMask;
}

std::size_t hashDBEntries() { return std::size_t{1} << sizeBits; }
std::size_t hashDPEntries() { return std::size_t{1} << (sizeBits + 1); }

void clearHashTables() {
  if (!sizeBits) resizeHashTables(kDefaultHashMb);
  for (std::size_t i = 0; i < hashDBEntries(); i++) hashDB[i].store(0);
  for (std::size_t i = 0; i < hashDPEntries(); i++) hashDP[i].store(0);
}

}  // namespace quandrel
