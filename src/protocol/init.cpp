#include "protocol/init.h"

#include "board/bitboard.h"
#include "engine/game.h"
#include "eval/eval.h"
#include "protocol/notation.h"
#include "protocol/xboard.h"
#include "search/hash.h"

namespace quandrel {

void initEngine() {
  initBoardTables();
  initEvalTables();
  // The hash tables are static storage, zero when the program starts, and nothing searches
  // before the first initEngine: clearing them then would only fault in 48 MiB of pages.
  static bool firstRun = true;
  if (!firstRun) game.threads.table().clear();
  firstRun = false;
  irbuf[0] = 0;
  game.reportUnplayableMove = printUnplayableMove;
}

}  // namespace quandrel
