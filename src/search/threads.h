// The parallel search: helper threads that search the same root as the main thread at the same
// time, each on its own copy of the position and with its own tables and counters, sharing
// only the hash tables, so that what one finds orders and cuts the others' trees. The main
// thread keeps the clock, the input, the output and the decision; the helpers start and stop
// with its search and vary their depth, half of them one iteration ahead of it.
#pragma once

#include "board/types.h"

namespace quandrel {

inline constexpr int kMaxThreads = 256;

// The machine's hardware threads (at least 1, at most kMaxThreads).
int hardwareThreads();

// The settings of the searches. They take effect when the next search starts
// (applySearchSettings), never in the middle of one.
void setSearchThreads(int n);  // clamped to 1..kMaxThreads
int searchThreads();
void setHashMb(int mb);  // clamped to kMinHashMb..kMaxHashMb
int hashMb();

// At the start of a search: the hash tables and the helper threads as the settings ask
// (resized tables start empty). Nothing is allocated while a search runs.
void applySearchSettings();

// Starts the helpers on copies of the game's position and its repetition record, to iterate
// up to depthLimit; stopHelpers ends their searches and returns once all of them are idle.
void startHelpers(int depthLimit);
void stopHelpers();

// The nodes and quiescence nodes the helpers have searched since they were started: up to the
// last poll of each while they run, exact once stopHelpers has returned.
NodeCount helperNodes();
NodeCount helperQnodes();

}  // namespace quandrel
