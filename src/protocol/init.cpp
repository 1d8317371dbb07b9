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
  clearHashTables();
  irbuf[0] = 0;
  reportUnplayableMove = printUnplayableMove;
}

}  // namespace quandrel
