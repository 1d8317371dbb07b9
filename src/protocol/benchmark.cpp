/*
 * Runs the benchmark through runBench, which reports each position by way of printPosition, then
 * prints the totals from the result it returns.
 */
#include "protocol/benchmark.h"

#include <cstdio>

#include "board/notation.h"
#include "engine/game.h"
#include "search/bench.h"

namespace quandrel {

namespace {
// Positions are counted from zero, so position 0 prints as 1.
void printPosition(int position, Move best, int score, std::uint64_t nodes) {
  char text[kMoveTextSize];
  moveText(best, text);
  std::printf("%2d  %s  score %6d  nodes %llu\n", position + 1, text, score, static_cast<unsigned long long>(nodes));
  std::fflush(stdout);
}
}  // namespace

void printBench(int depth) {
  BenchResult r = runBench(game.threads, depth, printPosition);
  std::printf("\nTime: %lld ms\n", static_cast<long long>(r.ms));
  std::printf("Nodes searched: %llu\n", static_cast<unsigned long long>(r.nodes));
  // A time of 0 ms divides by 1 instead: 5000 nodes then print as 5000000.
  std::printf("Nodes/second: %llu\n", static_cast<unsigned long long>(r.nodes * 1000 / (r.ms > 0 ? r.ms : 1)));
  std::fflush(stdout);
}

}  // namespace quandrel
