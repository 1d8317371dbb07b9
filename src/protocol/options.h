// The engine's settings as xboard sees them: the options it announces for xboard's engine
// settings dialog (option NAME=VALUE), the cores and memory commands, and the root moves left
// out of the search (exclude, include).
#pragma once

#include "search/think.h"

namespace quandrel {

// The command line gave the threads or the hash size: xboard's standing cores and memory
// values do not replace them (see handleOptionCommand).
void noteCommandLineSettings(bool threads, bool hash);

// Writes the feature line of the options, smp, memory and exclude (after the build's feature line).
void announceOptions();

// Carries out option, cores, memory, exclude and include lines; false for any other line.
bool handleOptionCommand(const char* line);

// The root moves and lines of the next search of the game's position: the moves not excluded
// (all when none is, or when every one is outside analysis) and the MultiPV setting.
RootChoice xboardRootChoice();
// Whether exclude has left no root move of the game's position to search.
bool everyRootMoveExcluded();
// Whether the engine plays from its book (the OwnBook option).
bool ownBookEnabled();

}  // namespace quandrel
