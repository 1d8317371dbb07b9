#include "protocol/init.h"

#include "board/bitboard.h"
#include "eval/eval.h"
#include "protocol/input.h"
#include "search/hash.h"

namespace quandrel {

void initEngine() {
  initBoardTables();
  initEvalTables();
  clearHashTables();
  irbuf[0] = 0;
}

}  // namespace quandrel
