#include "protocol/engine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "board/textutil.h"
#include "engine/book.h"
#include "engine/clock.h"
#include "engine/game.h"
#include "protocol/benchmark.h"
#include "protocol/cmdline.h"
#include "protocol/init.h"
#include "protocol/input.h"
#include "protocol/notation.h"
#include "protocol/uci.h"
#include "protocol/version.h"
#include "protocol/xboard.h"
#include "search/threads.h"

namespace quandrel {

namespace {
// The command line's one-shot modes: help, version, the benchmark, and errors (status 2).
// Returns -1 when the engine is to play.
int runLaunchMode(Game& game, const LaunchOptions& options) {
  if (options.threads) game.threads.setThreads(options.threads);
  if (options.hashMb) game.threads.setHashMb(options.hashMb);
  game.threads.setSearchMode(options.search);
  const char* why = nullptr;
  if (options.evalFile && !game.loadNetwork(options.evalFile, why))
    std::fprintf(stderr, "quandrel: cannot use the network file '%s': %s; the strong search keeps its evaluation\n",
                 options.evalFile, why);
  if (options.elo) {
    game.strength.limited = true;
    game.strength.elo = options.elo;
  }
  game.strength.setSeed(options.seed);
  switch (options.mode) {
    case LaunchMode::Play:
      break;
    case LaunchMode::Help:
      printUsage();
      return 0;
    case LaunchMode::Version:
      std::printf("%s\n", kEngineName);
      return 0;
    case LaunchMode::Bench:
      initEngine();
      printBench(game.threads, options.benchDepth);
      return 0;
    case LaunchMode::Error:
      std::fprintf(stderr, "quandrel: %s\n", options.error);
      return 2;
  }
  if (const char* problem = options.bookFile ? game.book.nameFile(options.bookFile) : nullptr) {
    std::fprintf(stderr, "quandrel: the book file '%s' %s\n", options.bookFile, problem);
    return 2;
  }
  return -1;
}
}  // namespace

int engineMain(int argc, char** argv) {
  // The program's one game. In static storage, its search tables stay untouched (and take no
  // memory) until a search writes them.
  static Game game;
  LaunchOptions options = parseLaunchOptions(argc, argv);
  if (int status = runLaunchMode(game, options); status >= 0) return status;

  if constexpr (kReaderThread) {
    startInputReader();
  } else {
    std::setbuf(stdout, nullptr);
    std::setbuf(stdin, nullptr);
    std::signal(SIGINT, SIG_IGN);
  }
  // Every line reaches the front end at once in every build.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  initEngine();
  // The Windows build says at once when it has no book, whichever protocol follows.
  openSession(game, options);

  // The first line chooses the protocol: "uci" for UCI, anything else is xboard's first command.
  char first[256];
  readLine(first);
  if (isUciLine(first)) {
    UciSession(game).run();
  } else {
    XboardSession(game, options).run(first);
  }
  endProcess();
  return 0;
}

void openSession(Game& game, const LaunchOptions& options) {
  game.reportUnplayableMove = printUnplayableMove;
  if (!game.readBook(game.book.file()) && kWindows) std::printf("NO BOOK\n");
  if (options.fixedDepth) {
    game.clock.timeLeft = kFixedDepthClockCs;
    if (options.depthText) {
      const char* p = options.depthText;
      readInt(p, game.clock.maxDepth);
    }
    if (options.fen) {
      if (!game.setUp(options.fen)) std::printf("tellusererror Illegal position\n");
      game.engineSide = -1;
    }
  }
}

}  // namespace quandrel
