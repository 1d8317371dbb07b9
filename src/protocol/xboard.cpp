#include "protocol/xboard.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "engine/book.h"
#include "engine/game.h"
#include "eval/eval.h"
#include "protocol/command.h"
#include "protocol/input.h"
#include "protocol/notation.h"
#include "protocol/options.h"
#include "search/search.h"
#include "search/threads.h"

namespace quandrel {

char irbuf[256];

namespace {
// The line that chose the protocol, read before the main loop began.
char firstLine[256];
bool firstLineWaiting = false;

unsigned long long asCount(NodeCount n) { return static_cast<unsigned long long>(n); }

// A score as xboard reads it: centipawns, a mate in N moves as 100000 + N, mated in N as -100000 - N.
int xboardScore(int score) {
  if (score >= kMate - kMaxPly) return 100000 + (kMate - score + 1) / 2;
  if (score <= kMaxPly - kMate) return -100000 - (kMate + score) / 2;
  return score;
}

// "depth score cs nodes pv": aligned columns in the Linux builds, single spaces in the Windows build.
void printThinking(const IterationReport& r) {
  int score = xboardScore(r.score);
  if constexpr (kWindows) {
    std::printf("%d %d %d %llu ", r.depth, score, static_cast<int>(r.elapsed / 10), asCount(r.nodes));
  } else {
    std::printf("%2d %5d %6d %9llu  ", r.depth, score, static_cast<int>(r.elapsed / 10), asCount(r.nodes));
  }
  displaypv(r.pv, r.pvLength);
  std::printf("\n");
}

// The xboard side of a search: the wall clock, input handled at the poll, thinking lines when
// the front end asks for them.
class XboardHost : public GameHost {
 public:
  XboardHost() : GameHost(game) {}
  // Once the search is stopping, the line that stopped it waits for the main loop: reading
  // another would overwrite it (and a setting line would take the stop back).
  bool stopNow(bool stopping) override {
    if (stopping || !bioskey()) return stopping;
    stoppedByInput = inputPondering() != 0;
    return stoppedByInput;
  }
  void iterationDone(const IterationReport& r) override {
    if (game.showThinking) printThinking(r);
  }
  bool stoppedByInput = false;  // a line ended the search
};

// A line that ends the engine's turn without its move: the game the search was for is over,
// set up anew or in force mode, or (when the search stopped for it) the program ends.
bool endsTurn(const char* line, bool withQuit) {
  for (const char* word : {"new", "setboard", "force", "undo", "remove"})
    if (std::strncmp(line, word, std::strlen(word)) == 0) return true;
  return withQuit && std::strncmp(line, "quit", 4) == 0;
}

// Whether the next line ends the engine's turn, whether the search stopped for it or ended by
// itself just before it came: the front end has moved on either way. A quit lets the move of
// a search that ended by itself out first (the last move of a piped session), and so does the
// end of input.
bool turnEndedByInput(bool searchStoppedForIt) {
  if (irbuf[0]) return endsTurn(irbuf, searchStoppedForIt);
  if (!bioskey()) return false;
  char start[kPeekChars + 1];
  return peekLine(start, sizeof start) && endsTurn(start, searchStoppedForIt);
}

// The position (its key, its slot of the record and its fifty-move count) and the depth limit
// of the last analysis.
struct AnalysedPosition {
  HashKey key;
  int recordSlot;
  int fiftyMoveCount;
  int depth;
};
}  // namespace

void startGame() {
  game.strength.newGame();
  if (!game.readBook(bookFile()) && kWindows) std::printf("NO BOOK\n");
  if (!ownBookEnabled()) game.book.open = 0;
}

int announceResult(int result) {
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
      if (!game.analyzeMode) std::printf(kWindows ? "1/2-1/2 {Stalemate}\n" : "1/2-1/2 {}\n");
      break;
    case RESULT_WHITE_MATED:
      if (!game.analyzeMode) std::printf("0-1 {Black mates}\n");
      break;
    case RESULT_BLACK_MATED:
      if (!game.analyzeMode) std::printf("1-0 {White mates}\n");
      break;
    default:
      break;
  }
  return result;
}

void printSearchStatus() {
  const Worker& w = game.threads.main();
  const SearchProgress& progress = game.threads.progress();
  bool running = progress.running;
  std::int64_t elapsed = running ? currentTimeMs() - w.limits.start : progress.finishedElapsed;
  int depth = running ? w.iteration : progress.finishedDepth;
  int left = running ? w.rootMoveCount - w.rootMovesStarted : 0;
  std::printf("stat01: %d %llu %d %d %d", static_cast<int>(elapsed / 10), asCount(game.threads.nodesSearched()), depth,
              left, w.rootMoveCount);
  if (running && w.rootMovesStarted > 0) {
    std::printf(" ");
    displaym(w.rootMoveCurrent);
  }
  std::printf("\n");
}

int calc(int depthLimit, int clockCs) {
  int side = game.position.sideToMove;
  Bitboard checkers = game.position.checkersOf(side);
  int n = game.position.gamePly / 2;
  XboardHost host;
  MoveDecision d = game.decideMove(depthLimit,
                                   timeBudget(clockCs, game.clock.movesPerSession, game.clock.increment,
                                              game.position.gamePly, game.clock.secondsPerMove),
                                   0, host, xboardRootChoice());

  if (int r = game.endPondering(); r >= 0) return r;
  // The front end keeps the game in analysis mode: the engine shows its thinking and moves nothing.
  if (game.analyzeMode) return RESULT_DONE;
  // A move announced after a line that ends the turn would be taken for one of the game that
  // follows the line.
  if (turnEndedByInput(host.stoppedByInput)) return RESULT_NONE;

  Move move = d.move;
  if (!game.isLegalRootMove(move, side)) {
    // Nothing legal to play (the game is over on the board): stop playing instead of
    // making a move that does not belong to this position, and name the result.
    game.engineSide = -1;
    if (!game.firstLegalMove(side)) return announceResult(checkers ? RESULT_WHITE_MATED + side : RESULT_STALEMATE);
    return RESULT_NONE;
  }
  std::printf("%d. ... ", n + 1);
  displaym(move);
  std::printf("\n");
  if (game.showThinking) {
    // The nodes of all threads, the evaluations of the main thread.
    std::printf("\nkibitz W: %d Nodes: %llu QNodes: %llu Evals: %d cs: %d knps: %llu\n", d.score,
                asCount(game.threads.main().nodes + game.threads.helperNodes()),
                asCount(game.threads.main().qnodes + game.threads.helperQnodes()), game.threads.main().evalCount,
                static_cast<int>(d.elapsed / 10),
                asCount(game.threads.nodesSearched()) / static_cast<unsigned long long>(d.elapsed + 1));
  }
  return announceResult(game.doMove(move));
}

int readAndDispatch(int side) {
  char line[256];
  if (firstLineWaiting) {
    std::memcpy(line, firstLine, sizeof line);
    firstLineWaiting = false;
  } else if (irbuf[0]) {
    std::memcpy(line, irbuf, sizeof line);
  } else {
    readLine(line);
  }
  irbuf[0] = 0;
  int r = parseCommand(line);
  if (r == RESULT_NONE) r = handleMoveLine(line, side);
  return r;
}

int inputPondering() {
  if (game.analyzeMode) return analysisInput();
  if (!game.pondering) {
    // go while the engine thinks on its own move asks for what it does already (after undo
    // it thinks for the side to move at once): taken, the search goes on, and the engine
    // moves once. Any other line ends the search and waits for the main loop.
    char start[kPeekChars + 1];
    if (!peekLine(start, sizeof start) || std::strncmp(start, "go", 2) != 0) return 1;
    skipLine();
    return 0;
  }
  readLine(irbuf);
  // A command that changes the position must not run under a search: the search ends
  // and the main loop carries it out once the prediction has been taken back.
  if (std::strncmp(irbuf, "setboard", 8) == 0 || std::strncmp(irbuf, "undo", 4) == 0) {
    game.pondering = 0;
    return 1;
  }
  int r = parseCommand(irbuf);
  if (!game.ponderEnabled) {
    game.pondering = 0;
    if (r == RESULT_DONE) irbuf[0] = 0;
  } else if (r != RESULT_DONE) {
    game.pondering = 0;
  } else {
    if (game.engineSide != game.position.sideToMove) game.pondering = 0;
    irbuf[0] = 0;
  }
  if (r == RESULT_NONE) {
    Move m;
    if (parseMove(game.position, irbuf, game.ponderMove.side(), game.ponderMove, m) <= 0) return 1;
    irbuf[0] = 0;
    game.ponderMove = kNoMove;
    return 0;
  }
  return game.pondering ? 0 : 1;
}

namespace {
// The position and depth limit the last analysis ran on.
AnalysedPosition analysed = {0, -1, -1, -1};
}  // namespace

bool xboardStep(int& lastResult) {
  if (game.analyzeMode) {
    // The position on the board is analysed until a line ends the search. An analysis
    // that ran to its end is repeated only for another position or depth limit, or when
    // the front end asks for it (analyze, new, setboard).
    HashKey key = game.position.keyFor(game.position.sideToMove);
    int slot = game.position.gamePly & kRingMask;
    if (everyRootMoveExcluded()) {
      game.analysisDone = 1;  // nothing to search until a move is included again
    } else if (!game.analysisDone || key != analysed.key || slot != analysed.recordSlot ||
               game.position.fiftyMoveCount != analysed.fiftyMoveCount || game.clock.maxDepth != analysed.depth) {
      calc(game.clock.maxDepth, game.clock.timeLeft);
      game.analysisDone = !game.threads.main().stopped;
      analysed = {key, slot, game.position.fiftyMoveCount, game.clock.maxDepth};
    }
  } else if (game.engineSide == game.position.sideToMove) {
    lastResult = calc(game.clock.maxDepth, game.clock.timeLeft);
  } else if (lastResult == RESULT_DONE && game.ponderEnabled && game.engineSide != -1 && !game.book.open) {
    lastResult = game.startPondering();
  }
  if (!game.analyzeMode && game.ponderEnabled && !game.book.open && game.engineSide != -1 && lastResult == RESULT_DONE)
    return true;
  lastResult = readAndDispatch(game.position.sideToMove);
  if (lastResult > 0) game.engineSide = -1;
  if (lastResult == RESULT_QUIT) return false;
  if (lastResult == RESULT_NEW) startGame();
  if (lastResult == RESULT_TAKEBACK) game.takeBack(2);
  return true;
}

int xboardLoop(const char* first) {
  game.setBookReporter([](const char* text) { std::printf("tellusererror %s\n", text); });
  if (first) {
    std::snprintf(firstLine, sizeof firstLine, "%s", first);
    firstLineWaiting = true;
  }
  int lastResult = RESULT_NONE;
  analysed = {0, -1, -1, -1};
  while (xboardStep(lastResult)) {
  }
  return 0;
}

}  // namespace quandrel
