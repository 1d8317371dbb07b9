#include "protocol/engine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/movegen.h"
#include "protocol/book.h"
#include "protocol/command.h"
#include "protocol/control.h"
#include "protocol/fen.h"
#include "protocol/game.h"
#include "protocol/input.h"
#include "protocol/textutil.h"
#include "search/search.h"

namespace quandrel {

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

void startSession(int argc, char** argv) {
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
  openSession(argc, argv);
}

void openSession(int argc, char** argv) {
  _readbook(kBookFile);

  bool sdArgument = argc > 1 && (kWindows ? std::strcmp(argv[1], "-sd") == 0 : std::strncmp(argv[1], "-sd", 3) == 0);
  if (sdArgument) {
    timeLeft = 99999999;
    if (argc > 2) {
      const char* p = argv[2];
      readInt(p, maxDepth);
    }
    if (argc > 3) {
      if (!_parse_fen(argv[3])) std::printf("tellusererror Illegal position\n");
      engineSide = -1;
    }
  }
}

bool sessionStep(int& lastResult) {
  if (engineSide == onmove) {
    lastResult = calc(maxDepth, timeLeft);
  } else if (lastResult == RESULT_DONE && ponderEnabled && engineSide != -1 && !book) {
    lastResult = doponder();
  }
  if (ponderEnabled && !book && engineSide != -1 && lastResult == RESULT_DONE) return true;
  lastResult = readAndDispatch(onmove);
  if (lastResult > 0) engineSide = -1;
  if (lastResult == RESULT_QUIT) return false;
  if (lastResult == RESULT_NEW) _readbook(kBookFile);
  if (lastResult == RESULT_TAKEBACK) takeBack(2);
  return true;
}

int engineMain(int argc, char** argv) {
  startSession(argc, argv);
  int lastResult = RESULT_NONE;
  while (sessionStep(lastResult)) {
  }
  if constexpr (kReaderThread) {
    // The reader thread may be blocked in a read of standard input; ending the process
    // at once keeps the runtime's stream clean-up from waiting for it.
    stopInputReader();
    std::fflush(stdout);
    std::_Exit(0);
  }
  return 0;
}

}  // namespace quandrel
