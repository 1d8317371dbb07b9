// The engine's turn: the book or the search chooses the move, pondering and analysis decide
// what the search is for.
#pragma once

#include "board/types.h"
#include "engine/clock.h"
#include "search/think.h"

namespace quandrel {

// A host that brings the search's ponder and infinite limits up to date with the game
// control's pondering and analysis modes, which commands read during the search change.
class GameHost : public SearchHost {
 public:
  void refreshLimits(SearchLimits& limits) override;
};

// The choice of a move and how it was made.
struct MoveDecision {
  Move move;      // the book's or the search's first move; not checked for legality
  bool fromBook;  // no search ran
  int depth;      // the last iteration (0 for a book move)
  int score;      // its score
  std::int64_t elapsed;
};

// Thinks on the position for the side to move: the book's move when the book is open (not
// in analysis), else the search to depthLimit within the budget and, when nodeLimit is not
// 0, that many nodes. host receives the iterations and decides at every poll. root names the
// root moves to choose from and the lines to report (a book move outside root.moves is not played).
MoveDecision decideMove(int depthLimit, const TimeBudget& budget, NodeCount nodeLimit, SearchHost& host,
                        const RootChoice& root = RootChoice());

// After a search: ends pondering. When a predicted move was on the board it is taken back,
// and the result says whether the engine is to move (0) or not (1); -1 when none was.
int endPondering();

// Starts pondering: makes the predicted reply from the principal variation. 0 when the engine
// ponders now, -1 when there is no move to ponder on (or it would end the game).
int doponder();

// Whether m is a legal move of side in the game's position.
bool isLegalRootMove(Move m, int side);
// The first legal move of side in the game's position in the generator's order (none when there is none).
Move firstLegalMove(int side);
// The move at index i of the last search's principal variation when it is a legal move of side
// in the game's position.
Move legalPvMove(int side, int i);

}  // namespace quandrel
