// The two hash tables: score bounds keyed with the remaining depth, and best moves.
#pragma once

#include "board/types.h"

namespace quandrel {

inline constexpr std::uint64_t HASHDB_MASK = (1u << 21) - 1;
inline constexpr std::uint64_t HASHDP_MASK = (1u << 22) - 1;

extern std::uint64_t hashDB[1 << 21];
extern std::uint64_t hashDP[1 << 22];

void clearHashTables();

// Score table: returns true on a match, with the score and whether it is an upper bound.
inline bool probeScore(HashKey key, int& score, bool& upper) {
  std::uint64_t e = hashDB[key & HASHDB_MASK];
  if ((e ^ key) & ~HASHDB_MASK) return false;
  score = static_cast<int>(e & 65535) - 32768;
  upper = (e >> 16) & 1;
  return true;
}

inline void storeScore(HashKey key, int score, bool upper) {
  hashDB[key & HASHDB_MASK] = (key & ~HASHDB_MASK) | (upper ? 65536 : 0) | static_cast<std::uint64_t>(score + 32768);
}

// Best-move table: 0 when the slot holds no move for this position.
inline Move probeMove(HashKey key) {
  std::uint64_t e = hashDP[key & HASHDP_MASK];
  if ((e ^ key) & ~HASHDP_MASK) return 0;
  return static_cast<Move>(e & HASHDP_MASK);
}

inline void storeMove(HashKey key, Move m) {
  hashDP[key & HASHDP_MASK] = (key & ~HASHDP_MASK) | static_cast<std::uint64_t>(m);
}

}  // namespace quandrel
