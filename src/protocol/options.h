// The root moves xboard left out of the search (exclude, include). XboardSession holds them
// and carries out the option commands (options.cpp): option NAME=VALUE for the options of
// engine/options.h, cores and memory, exclude and include.
#pragma once

#include "board/types.h"
#include "search/think.h"

namespace quandrel {

// The moves exclude left out, and the position they belong to.
struct XboardSettings {
  MoveList excluded = {};
  HashKey excludedKey = 0;
  int excludedPly = -1;
};

}  // namespace quandrel
