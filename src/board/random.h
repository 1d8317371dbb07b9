// A small generator for random games (self-play openings, tests): the same numbers on every
// platform and build.
#pragma once

#include <cstdint>

namespace quandrel {

struct RandomGenerator {
  std::uint64_t state;
  // The next number: the high half of a 64-bit linear congruential step (Knuth's MMIX
  // constants), whose low bits alone would repeat with short periods.
  std::uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
  }
};

}  // namespace quandrel
