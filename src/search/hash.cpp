#include "search/hash.h"

#include <cstdlib>
#include <cstring>

namespace quandrel {

std::uint64_t hashDB[1 << 21];
std::uint64_t hashDP[1 << 22];
HashTables hashTables;

namespace {
constexpr std::uint64_t kMiB = 1 << 20;
constexpr std::uint64_t kEntryBytes = sizeof(std::uint64_t);
// The one allocation behind tables of another than the default size (the score table first).
std::uint64_t* allocated = nullptr;
}  // namespace

bool resizeHashTables(int mib) {
  if (mib < kMinHashMiB) mib = kMinHashMiB;
  if (mib > kMaxHashMiB) mib = kMaxHashMiB;
  std::uint64_t* block = nullptr;
  std::uint64_t moveSlots = HASHDP_MASK + 1;
  if (mib != kDefaultHashMiB) {
    // The largest power of two of move slots whose tables (1.5 times as many slots) fit: the
    // loop ends at the first count m with 3m > budget, so 1.5m <= budget < 1.5 * 2m.
    std::uint64_t budget = static_cast<std::uint64_t>(mib) * kMiB / kEntryBytes;
    moveSlots = 1;
    while (3 * moveSlots <= budget) moveSlots *= 2;
    // Zeroed memory: the pages are touched only as the search fills them.
    block = static_cast<std::uint64_t*>(std::calloc(moveSlots + moveSlots / 2, kEntryBytes));
    if (!block) return false;
  }
  std::free(allocated);
  allocated = block;
  hashTables.scores = block ? block : hashDB;
  hashTables.moves = block ? block + moveSlots / 2 : hashDP;
  hashTables.scoreMask = moveSlots / 2 - 1;
  hashTables.moveMask = moveSlots - 1;
  if (!block) clearHashTables();
  return true;
}

int hashTablesMiB() {
  return static_cast<int>((hashTables.scoreMask + 1 + hashTables.moveMask + 1) * kEntryBytes / kMiB);
}

int hashFullPermille() {
  constexpr std::uint64_t kSample = 1000;
  int used = 0;
  for (std::uint64_t i = 0; i < kSample && i <= hashTables.moveMask; i++) used += hashTables.moves[i] != 0;
  return used;
}

void clearHashTables() {
  std::memset(hashTables.scores, 0, (hashTables.scoreMask + 1) * kEntryBytes);
  std::memset(hashTables.moves, 0, (hashTables.moveMask + 1) * kEntryBytes);
}

}  // namespace quandrel
