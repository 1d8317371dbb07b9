// The engine's command line, read before start-up: one table of options.
#pragma once

#include "search/bench.h"
#include "search/params.h"

namespace quandrel {

enum class LaunchMode { Play, Help, Version, Bench, Error };

struct LaunchOptions {
  LaunchMode mode = LaunchMode::Play;
  // -sd: a fixed depth with a practically unlimited clock. Its two values are kept as
  // written and read at start-up as they always were (a depth that is no number changes nothing).
  bool fixedDepth = false;
  const char* depthText = nullptr;
  const char* fen = nullptr;
  const char* bookFile = nullptr;        // --book FILE
  const char* evalFile = nullptr;        // --eval-file FILE
  int benchDepth = kBenchDepth;          // bench [DEPTH]
  int threads = 0;                       // --threads N, 0 when not given
  int hashMb = 0;                        // --hash MB, 0 when not given
  SearchMode search = kBuildSearchMode;  // --search classic|strong
  int elo = 0;                           // --elo N: play at that strength, 0 for full strength
  unsigned long long seed = 0;           // --seed N: the seed of the weaker moves' choices, 0 for the clock
  char error[200] = {};                  // LaunchMode::Error: the message, one line without line end
};

LaunchOptions parseLaunchOptions(int argc, const char* const* argv);
// The text of --help.
void printUsage();

}  // namespace quandrel
