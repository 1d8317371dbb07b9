// Principal variation search and quiescence search (the members of Worker that search).
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/params.h"
#include "search/worker.h"

namespace quandrel {

// Scores: a side mated at ply p scores p - kMate, so the mate nearest the root scores
// furthest from zero; kMate is also the bound of the full window.
inline constexpr int kMate = 32000;
// The score of mating on the next ply from ply 0: at ply p, kMateNextPly - p is the best any move can score.
inline constexpr int kMateNextPly = kMate - 1;

// Null-move reduction for a node of the given depth whose static estimate lies margin above beta.
int nullReduction(const SearchParams& params, int depth, int margin);

// Returns the move at index i of the root principal variation of w when it is legal for side in
// w's position (whose legal moves are left in the list of ply 0).
Move legalPvMove(Worker& w, int side, int i);

}  // namespace quandrel
