// The two hash tables: score bounds keyed with the remaining depth, and best moves.
#pragma once

#include "board/types.h"

namespace quandrel {

// The entry formats: the score table keeps the key above bit 21 with the score and the bound
// below it, the move table the key above bit 22 with the move (22 bits) below it. The default
// tables have exactly that many slots, so their index is the part of the key an entry leaves out.
inline constexpr std::uint64_t HASHDB_MASK = (1u << 21) - 1;
inline constexpr std::uint64_t HASHDP_MASK = (1u << 22) - 1;

// The default tables (48 MiB, static storage: zero at start without touching a page).
extern std::uint64_t hashDB[1 << 21];
extern std::uint64_t hashDP[1 << 22];

// The tables in use and their index masks: the default ones, or tables of another size set by
// resizeHashTables. A table smaller than the default checks fewer key bits.
struct HashTables {
  std::uint64_t* scores = hashDB;
  std::uint64_t* moves = hashDP;
  std::uint64_t scoreMask = HASHDB_MASK;
  std::uint64_t moveMask = HASHDP_MASK;
};
extern HashTables hashTables;

inline constexpr int kDefaultHashMiB = 48;
inline constexpr int kMinHashMiB = 1;
inline constexpr int kMaxHashMiB = 1024;

// Makes both tables as large as fits in mib MiB (kMinHashMiB to kMaxHashMiB), the move table
// twice the score table as by default; the default size uses the static tables. The new tables
// are empty. False, with the tables as they were, when the memory cannot be had.
bool resizeHashTables(int mib);
// The size the tables take now, in MiB (rounded down).
int hashTablesMiB();
// Permille of the move table's first 1000 slots in use.
int hashFullPermille();

void clearHashTables();

// Score table: returns true on a match, with the score and whether it is an upper bound.
inline bool probeScore(HashKey key, int& score, bool& upper) {
  std::uint64_t e = hashTables.scores[key & hashTables.scoreMask];
  if ((e ^ key) & ~HASHDB_MASK) return false;
  score = static_cast<int>(e & 65535) - 32768;
  upper = (e >> 16) & 1;
  return true;
}

inline void storeScore(HashKey key, int score, bool upper) {
  hashTables.scores[key & hashTables.scoreMask] =
      (key & ~HASHDB_MASK) | (upper ? 65536 : 0) | static_cast<std::uint64_t>(score + 32768);
}

// Best-move table: 0 when the slot holds no move for this position.
inline Move probeMove(HashKey key) {
  std::uint64_t e = hashTables.moves[key & hashTables.moveMask];
  if ((e ^ key) & ~HASHDP_MASK) return 0;
  return static_cast<Move>(e & HASHDP_MASK);
}

inline void storeMove(HashKey key, Move m) {
  hashTables.moves[key & hashTables.moveMask] = (key & ~HASHDP_MASK) | static_cast<std::uint64_t>(m);
}

}  // namespace quandrel
