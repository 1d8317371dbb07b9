// Game-control settings shared by the protocols' main loops and command interpreters.
#pragma once

#include "board/types.h"
#include "search/threads.h"

namespace quandrel {

extern int engineSide;  // -1: force mode
extern int maxDepth;
extern int depthSetByCommand;
extern int timeLeft;  // centiseconds
extern int mps;
extern int timeIncrement;   // seconds
extern int secondsPerMove;  // st: fixed thinking time per move in seconds, 0 for none
extern int ponderEnabled;
// Pondering (thinking on the opponent's time) and analysis (thinking without a clock). A
// command read during the search may change them; the search learns it from its host.
extern int pondering;
extern Move ponderMove;  // the opponent's predicted move, made on the board while pondering
extern int analyzeMode;
extern int analysisDone;  // 0 after analyze, new and setboard: the position is analysed afresh
extern int book;
extern int showThinking;

// The engine's searches: its threads and its transposition table.
extern ThreadPool searchPool;

// Result codes of game steps.
enum : int {
  RESULT_TAKEBACK = -4,
  RESULT_NEW = -3,
  RESULT_QUIT = -2,
  RESULT_NONE = -1,
  RESULT_DONE = 0,
  RESULT_REPETITION = 1,
  RESULT_FIFTY = 2,
  RESULT_MATERIAL = 3,
  RESULT_STALEMATE = 4,
  RESULT_WHITE_MATED = 5,
  RESULT_BLACK_MATED = 6
};

}  // namespace quandrel
