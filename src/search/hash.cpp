#include "search/hash.h"

#include <cstring>

namespace quandrel {

std::uint64_t hashDB[1 << 21];
std::uint64_t hashDP[1 << 22];

void clearHashTables() {
  std::memset(hashDB, 0, sizeof hashDB);
  std::memset(hashDP, 0, sizeof hashDP);
}

}  // namespace quandrel
