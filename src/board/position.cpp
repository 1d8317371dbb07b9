#include "board/position.h"

#include <cstring>

namespace quandrel {

void Board::copyPosition(const Board& b) {
  std::memcpy(pieceb, b.pieceb, sizeof pieceb);
  std::memcpy(colorb, b.colorb, sizeof colorb);
  kingpos[0] = b.kingpos[0];
  kingpos[1] = b.kingpos[1];
  onmove = b.onmove;
  flags = b.flags;
  count = b.count;
  mat = b.mat;
  hashb = b.hashb;
  std::memcpy(mstack, b.mstack, sizeof mstack);
  std::memcpy(hstack, b.hstack, sizeof hstack);
}

int gamePly;
int setupPly;
int recordTop;

void startRecord(int ply) {
  gamePly = setupPly = recordTop = ply;
  for (HashKey& k : hstack) k = 0;
  // The set-up position is the first entry of the repetition record, so that its third
  // occurrence is found like that of any later position.
  hstack[count & kRingMask] = HASHP(onmove);
}

void recordMove(Move m) {
  makeMove(m, onmove);
  onmove ^= 1;
  // Beyond 100 half-moves every count means the same draw; keeping it there keeps the
  // count inside the undo record's field however long a game goes on without a capture.
  if ((count >> 10) > kFiftyPlies) count = (count & kRingMask) | (kFiftyPlies << 10);
  if (++gamePly > recordTop) recordTop = gamePly;
  hstack[count & kRingMask] = HASHP(onmove);
}

void undoMove() {
  onmove ^= 1;
  Move m = static_cast<Move>(mstack[(count - 1) & kRingMask] >> 42);
  unmakeMove(m, onmove);
  gamePly--;
}

int takeBackLimit() {
  int oldest = recordTop - kTakeBackReach;
  return gamePly - (oldest > setupPly ? oldest : setupPly);
}

}  // namespace quandrel
