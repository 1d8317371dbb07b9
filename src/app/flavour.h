// The programs hold the engine twice: built for any CPU of the target (namespace quandrel)
// and, where cmake/target.cmake asks for it, built once more with the POPCNT instruction
// (the same sources in namespace quandrel_popcnt). main chooses one at start-up, so the
// hot code carries no test of the CPU.
#pragma once

#include <cstdlib>

#include "board/platform.h"

namespace quandrel {
int engineMain(int argc, char** argv);
int toolsMain(int argc, char** argv);
using ProgramMain = int (*)(int, char**);
}  // namespace quandrel

#if QUANDREL_POPCNT_FLAVOUR
namespace quandrel_popcnt {
int engineMain(int argc, char** argv);
int toolsMain(int argc, char** argv);
}  // namespace quandrel_popcnt
#endif

namespace quandrel {

// QUANDREL_PORTABLE=1 in the environment runs the portable code on any CPU (for training
// the profile-guided build and for comparing the two).
inline int runFlavour(ProgramMain portable, ProgramMain popcnt, int argc, char** argv) {
  if constexpr (kPopcntFlavour) {
    const char* forced = std::getenv("QUANDREL_PORTABLE");
    bool portableForced = forced && forced[0] == '1';
    if (!portableForced && __builtin_cpu_supports("popcnt")) return popcnt(argc, argv);
  }
  return portable(argc, argv);
}

}  // namespace quandrel
