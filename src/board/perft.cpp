/*
 * Walks the legal move tree depth-first, making and unmaking each move on the one shared game
 * position.
 */
#include "board/perft.h"

#include "board/movegen.h"

namespace quandrel {

std::uint64_t perft(int depth, int side, int ply) {
  if (depth <= 1) return depth == 1 ? static_cast<std::uint64_t>(countMoves(checkersOf(side), side, ply)) : 1;
  generateMoves(checkersOf(side), side, ply);
  int n = movenum[ply];
  std::uint64_t total = 0;
  for (int i = 0; i < n; i++) {
    // Deeper calls use the lists of higher plies, so this list survives the recursion.
    Move m = movelist[ply][i];
    makeMove(m, side);
    total += perft(depth - 1, side ^ 1, ply + 1);
    unmakeMove(m, side);
  }
  return total;
}

}  // namespace quandrel
