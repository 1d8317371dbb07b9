// The fixed search benchmark whose node count is the engine's search signature.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace quandrel {

inline constexpr int kBenchDepth = 8;
inline constexpr int kMaxBenchDepth = 63;

struct BenchResult {
  std::uint64_t nodes = 0;
  std::int64_t ms = 0;
};

extern const char* const benchPositions[];
extern const int benchPositionCount;

// Called after each position with its index, best move, score and node count.
using BenchLine = void (*)(int position, Move best, int score, std::uint64_t nodes);

class ThreadPool;

// Searches every bench position with pool, iterations 1 to depth, as the driver does, after
// clearing its memory once; perPosition, when given, receives each position's result.
BenchResult runBench(ThreadPool& pool, int depth, BenchLine perPosition);

}  // namespace quandrel
