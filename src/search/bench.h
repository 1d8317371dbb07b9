// The fixed search benchmark whose node count is the engine's search signature.
#pragma once

#include <cstdint>
#include <cstdio>

namespace quandrel {

inline constexpr int kBenchDepth = 8;

struct BenchResult {
  std::uint64_t nodes = 0;
  std::int64_t ms = 0;
};

extern const char* const benchPositions[];
extern const int benchPositionCount;

// Searches every bench position with iterations 1 to depth, as the driver does, after
// clearing the tables once. Prints a line per position to out when out is not null.
BenchResult runBench(int depth, std::FILE* out);

}  // namespace quandrel
