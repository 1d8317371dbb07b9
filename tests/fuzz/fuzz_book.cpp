// The opening book: the input is the book file. After loading, the counts agree with the
// games' sides and every usable game has a first move; then the book's choices are played
// out as in a game, and after every move the games left are those that follow it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "../common/move_lists.h"
#include "engine/book.h"
#include "engine/game.h"
#include "invariants.h"

using namespace quandrel;
using quandrel::testutil::plyList;

namespace {
int bookFd = -1;
char bookPath[64];

void checkBook(const Move* played, int plies) {
  int counted[2] = {0, 0};
  for (int g = 0; g < kBookGames; g++) {
    if (game.book.owner[g] < 0 || game.book.owner[g] > 2) fuzz::fail("book", "load", "a game's side flag out of range");
    if (game.book.owner[g] == 2) continue;
    counted[game.book.owner[g]]++;
    if (!game.book.moves[g][0]) fuzz::fail("book", "load", "a usable game without a first move");
    for (int i = 0; i < plies; i++)
      if (game.book.moves[g][i] != played[i])
        fuzz::fail("book", "play", "a game left in the book does not follow the game");
  }
  if (counted[0] != game.book.count[0] || counted[1] != game.book.count[1])
    fuzz::fail("book", plies ? "play" : "load", "the count of games differs from the games");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initHarness();
  bookFd = memfd_create("quabook.pgn", 0);
  if (bookFd < 0) fuzz::fail("book", "set-up", "no memory file");
  std::snprintf(bookPath, sizeof bookPath, "/proc/self/fd/%d", bookFd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ftruncate(bookFd, 0) != 0 || pwrite(bookFd, data, size, 0) != static_cast<ssize_t>(size))
    fuzz::fail("book", "set-up", "cannot write the memory file");
  game.readBook(bookPath);
  fuzz::checkPosition("after loading the book");
  Move played[kBookPlies];
  checkBook(played, 0);
  std::uint32_t seed = 2166136261u;
  for (std::size_t i = 0; i < size; i++) seed = (seed ^ data[i]) * 16777619u;
  for (int ply = 0; ply < kBookPlies && game.book.open; ply++) {
    Move m = game.bookChoice(seed + ply);
    if (!m) break;
    game.position.generateMoves(game.position.checkersOf(game.position.sideToMove), game.position.sideToMove,
                                plyList(0));
    bool legal = false;
    for (int i = 0; i < plyList(0).size; i++) legal |= plyList(0).moves[i] == m;
    if (!legal) fuzz::fail("book", "play", "the book chose a move that is not legal");
    played[ply] = m;
    game.doMove(m);
    fuzz::checkPosition("after a book move");
    if (game.book.open) checkBook(played, ply + 1);
  }
  return 0;
}
