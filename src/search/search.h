// Principal variation search and quiescence search.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/think.h"
#include "search/thread.h"

namespace quandrel {

// Scores: a side mated at ply p scores p - kMate, so the mate nearest the root scores
// furthest from zero; kMate is also the bound of the full window.
inline constexpr int kMate = 32000;
// The score of mating on the next ply from ply 0: at ply p, kMateNextPly - p is the best any move can score.
inline constexpr int kMateNextPly = kMate - 1;

// The main search, as the driver and the tools call it.
inline int search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed) {
  return mainSearch.search(checkers, side, depth, ply, alpha, beta, pvNode, nullAllowed);
}
inline int quiesce(Bitboard checkers, int side, int ply, int alpha, int beta) {
  return mainSearch.quiesce(checkers, side, ply, alpha, beta);
}
inline int staticExchange(Move move) { return mainSearch.staticExchange(move); }

// Null-move reduction for a node of the given depth whose static estimate lies margin above beta.
int nullReduction(const SearchParams& params, int depth, int margin);

// Whether the poll every kPollNodes nodes asks the search's host to decide (the host looks
// for input there). Tools that search without a front end clear it.
extern bool searchReadsInput;

// Progress of the running iteration at the root, for the status line: the number of legal
// root moves, how many of them the iteration has begun, and the one it searches now.
extern int rootMoveCount;
extern int rootMovesStarted;
extern Move rootMoveCurrent;

// Returns the move at index i of the root principal variation of t when it is legal for side.
Move legalPvMove(SearchThread& t, int side, int i);
inline Move legalPvMove(int side, int i) { return legalPvMove(mainSearch, side, i); }

}  // namespace quandrel
