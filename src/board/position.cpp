#include "board/position.h"

namespace quandrel {

Bitboard pieceb[8];
Bitboard colorb[2];
int kingpos[2];
int onmove;
int flags;
int count;
int mat;
HashKey hashb;
std::uint64_t mstack[1024];
HashKey hstack[1024];
int setupIndex;

void undoMove() {
  onmove ^= 1;
  Move m = static_cast<Move>(mstack[((count & 1023) - 1) & 1023] >> 42);
  unmakeMove(m, onmove);
}

}  // namespace quandrel
