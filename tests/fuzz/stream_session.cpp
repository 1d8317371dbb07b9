#include "stream_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "invariants.h"
#include "protocol/cmdline.h"
#include "protocol/engine.h"
#include "protocol/input.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/think.h"
#include "search/threads.h"
#include "shared_game.h"

namespace quandrel::fuzz {

namespace {
constexpr std::size_t kMaxStream = 1 << 20;  // the pipe holds the whole stream
// A session that takes many more steps than its input has lines no longer reads its input.
constexpr int kStepsPerLine = 4, kExtraSteps = 64;
// Every input starts with one search thread and a small hash table (cleared in moments);
// what an input asks for (xboard cores and memory, UCI Threads and Hash) is held down to a
// little more, so that no input slows down itself or those after it.
constexpr int kStartHashMb = 1;
constexpr int kMaxStreamThreads = 2, kMaxStreamHashMb = 4;

// Holds the threads the last step asked for down to the harness's limit; they take effect when
// the next search starts. The hash size is held by the pool's ceiling before any table is
// sized (a size takes its memory when it is set): the table stays within it.
void limitSearchSettings() {
  if (game.threads.threads() > kMaxStreamThreads) game.threads.setThreads(kMaxStreamThreads);
  if (game.threads.table().scoreEntries() > std::size_t{1} << hashSizeBits(kMaxStreamHashMb))
    fail("stream", "hash table", "larger than the ceiling");
}

void feedStandardInput(const std::uint8_t* data, std::size_t size) {
  int fds[2];
  if (pipe(fds) != 0) fail("stream", "set-up", "no pipe");
  fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(kMaxStream));
  std::size_t written = 0;
  while (written < size) {
    ssize_t w = write(fds[1], data + written, size - written);
    if (w <= 0) fail("stream", "set-up", "cannot fill the pipe");
    written += static_cast<std::size_t>(w);
  }
  close(fds[1]);
  dup2(fds[0], 0);
  close(fds[0]);
  std::clearerr(stdin);
  forgetPeekedInput();
}

// Sets the game up as the program's start does when it is given no arguments: a new game
// of standard chess with the book, the clock as a fresh process has it.
void openDefaultGame() {
  char name[] = "quandrel";
  char* argv[] = {name, nullptr};
  game.clock = ClockSettings();
  game.position.chess960 = false;
  openSession(game, parseLaunchOptions(1, argv));
}
}  // namespace

void initStreamHarness() {
  initHarness();
  game.threads.setHashCeilingMb(kMaxStreamHashMb);
  // As in the program: unbuffered, so that nothing of one input is left for the next.
  std::setbuf(stdin, nullptr);
}

void runStream(const std::uint8_t* data, std::size_t size, const StreamProtocol& protocol) {
  if (size > kMaxStream) size = kMaxStream;
  static char stream[kMaxStream];
  std::memcpy(stream, data, size);
  if (protocol.screen && !strictSetUp()) size = protocol.screen(stream, size);
  data = reinterpret_cast<const std::uint8_t*>(stream);
  int lines = 1;
  for (std::size_t i = 0; i < size; i++) lines += data[i] == '\n';
  feedStandardInput(data, size);
  // The state a fresh process starts with (its tables are built once, in initStreamHarness);
  // the session's modes are those of a new session.
  game.threads.setThreads(1);
  game.threads.setHashMb(kStartHashMb);
  game.threads.setSearchMode(SearchMode::Classic);
  game.threads.applySettings();
  // Only a search leaves memory of itself (the hash tables, killers, history and principal
  // variations), and every search counts nodes.
  if (game.threads.nodesSearched()) game.threads.clearMemory();
  game.threads.resetCounters();
  openDefaultGame();
  std::unique_ptr<StreamSession> session = protocol.start(game);
  if (!session) return;
  checkPosition("session start");
  PositionSnapshot checked = PositionSnapshot::take();
  for (int steps = 0;; steps++) {
    if (steps > kStepsPerLine * lines + kExtraSteps) fail(protocol.name, "session", "the input is no longer read");
    if (game.clock.maxDepth > kStreamDepth) game.clock.maxDepth = kStreamDepth;
    bool more = session->step();
    limitSearchSettings();
    // Most lines leave the position as it was; a changed one is checked. A session in an
    // unsound position (set up by a command) is left alone from there on.
    PositionSnapshot now = PositionSnapshot::take();
    if (!(now == checked)) {
      if (!checkAcceptedPosition(protocol.name)) break;
      checked = now;
    }
    if (!more) break;
  }
}

}  // namespace quandrel::fuzz
