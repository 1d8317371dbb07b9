// The game the unit tests and the fuzz harnesses work on: one object for the whole test
// program, defined beside its entry (tests/unit/main.cpp, tests/fuzz/invariants.cpp). The
// engine itself has none: its program's main owns its game.
#pragma once

#include "engine/game.h"

namespace quandrel {

extern Game game;

}  // namespace quandrel
