// The opening book: the input is the book file, read as a PGN book and as a Polyglot book.
// After loading, the counts agree with the games' sides and every usable game has a first
// move; then the book's choices are played out as in a game, and after every move the games
// left are those that follow it. The Polyglot book's choices are legal moves.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../common/move_lists.h"
#include "engine/book.h"
#include "invariants.h"
#include "shared_game.h"

using namespace quandrel;
using quandrel::testutil::plyList;

namespace {
int bookFd = -1;
char bookPath[64];
char linkDir[] = "/tmp/quandrel-fuzz-book-XXXXXX";
char polyglotPath[64];  // a link named .bin to the same memory file

void removeLink() {
  unlink(polyglotPath);
  rmdir(linkDir);
}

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

bool isLegal(Move m) {
  game.position.generateMoves(game.position.checkersOf(game.position.sideToMove), game.position.sideToMove, plyList(0));
  for (int i = 0; i < plyList(0).size; i++)
    if (plyList(0).moves[i] == m) return true;
  return false;
}

// The input as a Polyglot book: every move it gives is legal, for as long as it gives one.
void playPolyglot(std::uint32_t seed) {
  // Each input is a new file: a file found unfit before must not be passed over unread.
  for (RefusedBook& r : game.book.refused) r = RefusedBook{};
  game.readBook(polyglotPath);
  fuzz::checkPosition("after opening the Polyglot book");
  for (int ply = 0; ply < kBookPlies && game.book.open; ply++) {
    Move m = game.bookChoice(seed + ply);
    if (!m) break;
    if (!isLegal(m)) fuzz::fail("book", "polyglot", "the book chose a move that is not legal");
    game.doMove(m);
    fuzz::checkPosition("after a Polyglot book move");
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initHarness();
  bookFd = memfd_create("quabook.pgn", 0);
  if (bookFd < 0) fuzz::fail("book", "set-up", "no memory file");
  std::snprintf(bookPath, sizeof bookPath, "/proc/self/fd/%d", bookFd);
  if (!mkdtemp(linkDir)) fuzz::fail("book", "set-up", "no folder for the link");
  std::snprintf(polyglotPath, sizeof polyglotPath, "%s/book.bin", linkDir);
  if (symlink(bookPath, polyglotPath) != 0) fuzz::fail("book", "set-up", "no link to the memory file");
  std::atexit(removeLink);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ftruncate(bookFd, 0) != 0 || pwrite(bookFd, data, size, 0) != static_cast<ssize_t>(size))
    fuzz::fail("book", "set-up", "cannot write the memory file");
  for (RefusedBook& r : game.book.refused) r = RefusedBook{};
  game.readBook(bookPath);
  fuzz::checkPosition("after loading the book");
  Move played[kBookPlies];
  checkBook(played, 0);
  std::uint32_t seed = 2166136261u;
  for (std::size_t i = 0; i < size; i++) seed = (seed ^ data[i]) * 16777619u;
  for (int ply = 0; ply < kBookPlies && game.book.open; ply++) {
    Move m = game.bookChoice(seed + ply);
    if (!m) break;
    if (!isLegal(m)) fuzz::fail("book", "play", "the book chose a move that is not legal");
    played[ply] = m;
    game.doMove(m);
    fuzz::checkPosition("after a book move");
    if (game.book.open) checkBook(played, ply + 1);
  }
  playPolyglot(seed);
  return 0;
}
