// Principal variation search, quiescence search and the iterative-deepening driver.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/thread.h"

namespace quandrel {

// Scores: a side mated at ply p scores p - kMate, so the mate nearest the root scores
// furthest from zero; kMate is also the bound of the full window.
inline constexpr int kMate = 32000;
// The score of mating on the next ply from ply 0: at ply p, kMateNextPly - p is the best any move can score.
inline constexpr int kMateNextPly = kMate - 1;

extern std::int64_t starttime;
extern std::int64_t searchtime;
extern std::int64_t maxtime;

// The main search, as the driver and the tools call it.
inline int search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed) {
  return mainSearch.search(checkers, side, depth, ply, alpha, beta, pvNode, nullAllowed);
}
inline int quiesce(Bitboard checkers, int side, int ply, int alpha, int beta) {
  return mainSearch.quiesce(checkers, side, ply, alpha, beta);
}
int staticExchange(Move move);

// Null-move reduction for a node of the given depth whose static estimate lies margin above beta.
int nullReduction(int depth, int margin);

// Time budget in milliseconds for a move at the given ply index.
struct TimeBudget {
  std::int64_t searchtime;
  std::int64_t maxtime;
};
TimeBudget timeBudget(int timeLeftCs, int movesPerSession, int incrementSec, int plyIndex);

// Thinks on the current position and plays the chosen move; returns the game result.
int calc(int depthLimit, int clockCs);

// The input hook of the search: when set, the poll every 65536 nodes looks at standard
// input and hands a waiting line to inputPondering. Tools that search without a front end clear it.
extern bool searchReadsInput;

// Returns the move at index i of the root principal variation of t when it is legal for side.
Move legalPvMove(const SearchThread& t, int side, int i);
inline Move legalPvMove(int side, int i) { return legalPvMove(mainSearch, side, i); }

}  // namespace quandrel
