// The fixed search benchmark whose node count is the engine's search signature.
#pragma once

#include <cstdint>
#include <cstdio>

namespace quandrel {

inline constexpr int kBenchDepth = 8;
inline constexpr int kMaxBenchDepth = 63;

struct BenchResult {
  std::uint64_t nodes = 0;
  std::int64_t ms = 0;
};

extern const char* const benchPositions[];
extern const int benchPositionCount;

// Searches every bench position with iterations 1 to depth, as the driver does, after
// clearing the tables once. Prints a line per position to out when out is not null.
BenchResult runBench(int depth, std::FILE* out);

// The benchmark as the programs' bench command runs it: the line per position on standard
// output, then the time, "Nodes searched: N" (the search signature) and "Nodes/second: N".
void printBench(int depth);

}  // namespace quandrel
