#include "protocol/engine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/movegen.h"
#include "protocol/book.h"
#include "protocol/cmdline.h"
#include "protocol/command.h"
#include "protocol/control.h"
#include "protocol/fen.h"
#include "protocol/game.h"
#include "protocol/init.h"
#include "protocol/input.h"
#include "protocol/textutil.h"
#include "protocol/version.h"
#include "search/bench.h"
#include "search/search.h"
#include "search/threads.h"

namespace quandrel {

namespace {
// The position (its key and move count) and the depth limit of the last analysis.
struct AnalysedPosition {
  HashKey key;
  int count;
  int depth;
};
}  // namespace

int doponder() {
  ponderMove = legalPvMove(onmove, 1);
  if (ponderMove) {
    pondering = 1;
    if (doMove(ponderMove)) {
      pondering = 0;
      undoMove();
      ponderMove = 0;
    }
  }
  return pondering ? 0 : -1;
}

namespace {
// The command line's one-shot modes: help, version, the benchmark, and errors (status 2).
// Returns -1 when the engine is to play.
int runLaunchMode(const LaunchOptions& options) {
  if (options.threads) setSearchThreads(options.threads);
  if (options.hashMb) setHashMb(options.hashMb);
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
      printBench(options.benchDepth);
      return 0;
    case LaunchMode::Error:
      std::fprintf(stderr, "quandrel: %s\n", options.error);
      return 2;
  }
  if (options.bookFile && !setBookFile(options.bookFile)) {
    std::fprintf(stderr, "quandrel: cannot read the book file '%s'\n", options.bookFile);
    return 2;
  }
  return -1;
}
}  // namespace

int engineMain(int argc, char** argv) {
  LaunchOptions options = parseLaunchOptions(argc, argv);
  if (int status = runLaunchMode(options); status >= 0) return status;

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
  _readbook(bookFile());

  if (options.fixedDepth) {
    timeLeft = 99999999;
    if (options.depthText) {
      const char* p = options.depthText;
      readInt(p, maxDepth);
    }
    if (options.fen) {
      if (!_parse_fen(options.fen)) std::printf("tellusererror Illegal position\n");
      engineSide = -1;
    }
  }

  int lastResult = RESULT_NONE;
  AnalysedPosition analysed = {0, -1, -1};
  for (;;) {
    if (analyzeMode) {
      // The position on the board is analysed until a line ends the search. An analysis
      // that ran to its end is repeated only for another position or depth limit, or when
      // the front end asks for it (analyze, new, setboard).
      HashKey key = HASHP(onmove);
      if (!analysisDone || key != analysed.key || count != analysed.count || maxDepth != analysed.depth) {
        calc(maxDepth, timeLeft);
        analysisDone = !sabort;
        analysed = {key, count, maxDepth};
      }
    } else if (engineSide == onmove) {
      lastResult = calc(maxDepth, timeLeft);
    } else if (lastResult == RESULT_DONE && ponderEnabled && engineSide != -1 && !book) {
      lastResult = doponder();
    }
    if (!analyzeMode && ponderEnabled && !book && engineSide != -1 && lastResult == RESULT_DONE) continue;
    lastResult = readAndDispatch(onmove);
    if (lastResult > 0) engineSide = -1;
    if (lastResult == RESULT_QUIT) {
      if constexpr (kReaderThread) {
        // The reader thread may be blocked in a read of standard input; ending the process
        // at once keeps the runtime's stream clean-up from waiting for it.
        stopInputReader();
        std::fflush(stdout);
        std::_Exit(0);
      }
      return 0;
    }
    if (lastResult == RESULT_NEW) _readbook(bookFile());
    if (lastResult == RESULT_TAKEBACK) takeBack(2);
  }
}

}  // namespace quandrel
