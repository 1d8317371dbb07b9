#include "protocol/init.h"

#include "board/bitboard.h"
#include "eval/eval.h"
#include "search/hash.h"

namespace quandrel {

void initEngine() {
  initBoardTables();
  initEvalTables();
  // A second run (only tests make one) draws new keys, so what the default hash tables hold
  // belongs to no position any more. They are static storage, zero when the program starts,
  // and nothing searches before the first run: clearing them then would only fault in 48 MiB
  // of pages.
  static bool firstRun = true;
  if (!firstRun) clearDefaultHashStorage();
  firstRun = false;
}

}  // namespace quandrel
