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
inline int staticExchange(Move move) { return mainSearch.staticExchange(move); }

// Null-move reduction for a node of the given depth whose static estimate lies margin above beta.
int nullReduction(int depth, int margin);

// Time budget in milliseconds for a move at the given ply index: the soft limit, after which
// no iteration starts past its half and the search stops at its next poll, and the hard limit.
// secondsPerMove > 0 (the st command) replaces the clock and the level.
struct TimeBudget {
  std::int64_t searchtime;
  std::int64_t maxtime;
};
inline constexpr std::int64_t kMoveMarginMs = 20;  // kept back from a fixed time per move
TimeBudget timeBudget(int timeLeftCs, int movesPerSession, int incrementSec, int plyIndex, int secondsPerMove = 0);

// Thinks on the current position and plays the chosen move; returns the game result.
// In analysis mode it searches without a clock or book until the depth limit, a mate or a
// line that changes the position, writes only thinking lines and returns RESULT_DONE.
int calc(int depthLimit, int clockCs);

// The input hook of the search: when set, the poll every kPollNodes nodes looks at standard
// input and hands a waiting line to inputPondering. Tools that search without a front end clear it.
extern bool searchReadsInput;

// Progress of the running iteration at the root, for the status line: the number of legal
// root moves, how many of them the iteration has begun, and the one it searches now.
extern int rootMoveCount;
extern int rootMovesStarted;
extern Move rootMoveCurrent;

// Writes the status line "stat01: cs nodes depth movesLeft movesTotal [move]" of the running
// search, or of the last one when none runs (then no moves are left and no move is named).
void printSearchStatus();

// Returns the move at index i of the root principal variation of t when it is legal for side.
Move legalPvMove(SearchThread& t, int side, int i);
inline Move legalPvMove(int side, int i) { return legalPvMove(mainSearch, side, i); }

}  // namespace quandrel
