/*
 * Carries out a game move and finds out whether it ended the game. doMove records the move,
 * generates the replies of the side to move at ply 0, and passes the outcome to announceResult,
 * which prints its text and hands the same code back.
 */
#include "protocol/game.h"

#include <cstdio>

#include "board/movegen.h"
#include "protocol/book.h"
#include "protocol/control.h"
#include "search/draw.h"
#include "search/ordering.h"

namespace quandrel {

bool writeResults = true;

int doMove(Move m) {
  recordMove(m);
  if (book) bookEliminate(m);
  HashKey key = HASHP(onmove);
  ageOrdering();
  Bitboard checkers = checkersOf(onmove);
  generateMoves(checkers, onmove, 0);
  // While pondering nothing is printed and draws are not tested: the result only tells whether the
  // side to move has no move left (1) or has one (0).
  if (pondering) return movenum[0] == 0 ? 1 : 0;
  if (movenum[0]) return announceResult(isDraw(key, 2));
  // Adding onmove to RESULT_WHITE_MATED picks the code of the mated side.
  return announceResult(checkers ? RESULT_WHITE_MATED + onmove : RESULT_STALEMATE);
}

int announceResult(int result) {
  if (!writeResults) return result;
  switch (result) {
    case RESULT_REPETITION:
      std::printf("1/2-1/2 {Draw by Repetition}\n");
      break;
    case RESULT_FIFTY:
      std::printf("1/2-1/2 {Draw by Fifty Move Rule}\n");
      break;
    case RESULT_MATERIAL:
      std::printf("1/2-1/2 {Insufficient material}\n");
      break;
    case RESULT_STALEMATE:
      if (!analyzeMode) std::printf(kWindows ? "1/2-1/2 {Stalemate}\n" : "1/2-1/2 {}\n");
      break;
    case RESULT_WHITE_MATED:
      if (!analyzeMode) std::printf("0-1 {Black mates}\n");
      break;
    case RESULT_BLACK_MATED:
      if (!analyzeMode) std::printf("1-0 {White mates}\n");
      break;
    default:
      break;
  }
  return result;
}

}  // namespace quandrel
