#include "protocol/xboard.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "engine/game.h"
#include "protocol/cmdline.h"
#include "protocol/input.h"
#include "protocol/notation.h"
#include "search/search.h"
#include "search/threads.h"

namespace quandrel {

namespace {
unsigned long long asCount(NodeCount n) { return static_cast<unsigned long long>(n); }

// A score as xboard reads it: centipawns, a mate in N moves as 100000 + N, mated in N as -100000 - N.
int xboardScore(int score) {
  int mate = mateMoves(score);
  return mate > 0 ? 100000 + mate : mate < 0 ? -100000 + mate : score;
}

// "depth score cs nodes pv": aligned columns in the Linux builds, single spaces in the Windows build.
void printThinking(const IterationReport& r, Move ponderMove, bool chess960) {
  int score = xboardScore(r.score);
  if constexpr (kWindows) {
    std::printf("%d %d %d %llu ", r.depth, score, static_cast<int>(r.elapsed / 10), asCount(r.nodes));
  } else {
    std::printf("%2d %5d %6d %9llu  ", r.depth, score, static_cast<int>(r.elapsed / 10), asCount(r.nodes));
  }
  displaypv(r.pv, r.pvLength, ponderMove, chess960);
  std::printf("\n");
}

// The xboard side of a search: the wall clock, input handled at the poll, thinking lines when
// the front end asks for them.
class XboardHost : public SearchHost {
 public:
  explicit XboardHost(XboardSession& session) : session_(session) {}
  // Once the search is stopping, the line that stopped it waits for the main loop: reading
  // another would overwrite it (and a setting line would take the stop back).
  bool stopNow(bool stopping) override {
    if (stopping || !bioskey()) return stopping;
    stoppedByInput = session_.inputDuringSearch();
    return stoppedByInput;
  }
  // Commands read during the search switch pondering and analysis.
  void refreshLimits(SearchLimits& limits) override {
    limits.ponder = session_.pondering;
    limits.infinite = session_.analyzeMode;
    limits.clock = session_.moveClock(session_.game.clock.timeLeft);
  }
  void iterationDone(const IterationReport& r) override {
    if (session_.showThinking) printThinking(r, session_.ponderMove, session_.game.position.chess960);
  }
  bool stoppedByInput = false;  // a line ended the search

 private:
  XboardSession& session_;
};

// A line that ends the engine's turn without its move: the game the search was for is over,
// set up anew or in force mode, or (when the search stopped for it) the program ends.
bool endsTurn(const char* line, bool withQuit) {
  for (const char* word : {"new", "setboard", "force", "undo", "remove"})
    if (std::strncmp(line, word, std::strlen(word)) == 0) return true;
  return withQuit && std::strncmp(line, "quit", 4) == 0;
}

}  // namespace

// Whether the next line ends the engine's turn, whether the search stopped for it or ended by
// itself just before it came: the front end has moved on either way. A quit lets the move of
// a search that ended by itself out first (the last move of a piped session), and so does the
// end of input.
bool XboardSession::turnEndedByInput(bool searchStoppedForIt) {
  if (pendingLine_[0]) return endsTurn(pendingLine_, searchStoppedForIt);
  if (!bioskey()) return false;
  char start[kPeekChars + 1];
  return peekLine(start, sizeof start) && endsTurn(start, searchStoppedForIt);
}

XboardSession::XboardSession(Game& g, const LaunchOptions& launch)
    : game(g), options(g, false, launch.threads != 0, launch.hashMb != 0) {}

void XboardSession::startGame() {
  game.strength.newGame();
  if (!game.readBook(game.book.file()) && kWindows) std::printf("NO BOOK\n");
  if (!options.values.ownBook) game.book.open = 0;
}

int XboardSession::announceResult(int result) const {
  switch (result) {
    case kResultRepetition:
      std::printf("1/2-1/2 {Draw by Repetition}\n");
      break;
    case kResultFifty:
      std::printf("1/2-1/2 {Draw by Fifty Move Rule}\n");
      break;
    case kResultMaterial:
      std::printf("1/2-1/2 {Insufficient material}\n");
      break;
    case kResultStalemate:
      if (!analyzeMode) std::printf(kWindows ? "1/2-1/2 {Stalemate}\n" : "1/2-1/2 {}\n");
      break;
    case kResultWhiteMated:
      if (!analyzeMode) std::printf("0-1 {Black mates}\n");
      break;
    case kResultBlackMated:
      if (!analyzeMode) std::printf("1-0 {White mates}\n");
      break;
    default:
      break;
  }
  return result;
}

void XboardSession::printSearchStatus() const {
  SearchProgress progress = game.threads.progress();
  bool running = progress.running;
  std::int64_t elapsed = running ? currentTimeMs() - progress.start : progress.finishedElapsed;
  int depth = running ? progress.iteration : progress.finishedDepth;
  int left = running ? progress.rootMoves - progress.rootMovesStarted : 0;
  std::printf("stat01: %d %llu %d %d %d", static_cast<int>(elapsed / 10), asCount(progress.nodes + progress.qnodes),
              depth, left, progress.rootMoves);
  if (running && progress.rootMovesStarted > 0) {
    std::printf(" ");
    displaym(progress.rootMove, game.position.chess960);
  }
  std::printf("\n");
}

// The nodes of all threads, the evaluations of the main thread.
void XboardSession::printKibitz(const MoveDecision& d) const {
  SearchProgress p = game.threads.progress();
  std::printf("\nkibitz W: %d Nodes: %llu QNodes: %llu Evals: %d cs: %d knps: %llu\n", d.score, asCount(p.nodes),
              asCount(p.qnodes), p.evals, static_cast<int>(d.elapsed / 10),
              asCount(p.nodes + p.qnodes) / static_cast<unsigned long long>(d.elapsed + 1));
}

// The moves of the session are counted from the game's first position, as xboard counts them.
GameClock XboardSession::moveClock(int clockCs) const {
  const Position& p = game.position;
  return sessionClock(clockCs, game.clock.movesPerSession, game.clock.incrementMs, (p.gamePly - p.setupPly) / 2,
                      game.clock.secondsPerMove);
}

int XboardSession::calc(int depthLimit, int clockCs) {
  int side = game.position.sideToMove;
  Bitboard checkers = game.position.checkersOf(side);
  int n = game.position.gamePly / 2;
  XboardHost host(*this);
  TimeBudget budget = timeBudget(clockCs, game.clock.movesPerSession, game.clock.incrementMs, game.position.gamePly,
                                 game.clock.secondsPerMove);
  budget.clock = moveClock(clockCs);
  MoveDecision d = game.decideMove(depthLimit, budget, 0, host, rootChoice());

  if (int r = endPondering(); r >= 0) return r;
  // The front end keeps the game in analysis mode: the engine shows its thinking and moves nothing.
  if (analyzeMode) return kResultDone;
  // A move announced after a line that ends the turn would be taken for one of the game that
  // follows the line.
  if (turnEndedByInput(host.stoppedByInput)) return kResultNone;

  Move move = d.move;
  if (!game.isLegalRootMove(move, side)) {
    // Nothing legal to play (the game is over on the board): stop playing instead of
    // making a move that does not belong to this position, and name the result.
    game.engineSide = -1;
    if (!game.firstLegalMove(side)) return announceResult(checkers ? kResultWhiteMated + side : kResultStalemate);
    return kResultNone;
  }
  std::printf("%d. ... ", n + 1);
  displaym(move, game.position.chess960);
  std::printf("\n");
  if (showThinking) printKibitz(d);
  return announceResult(game.doMove(move));
}

// After a search: ends pondering. When a predicted move was on the board it is taken back,
// and the result says whether the engine is to move (0) or not (1); -1 when none was.
int XboardSession::endPondering() {
  pondering = 0;
  if (!ponderMove) return -1;
  game.position.undoMove();
  ponderMove = kNoMove;
  return game.engineSide != game.position.sideToMove ? 1 : 0;
}

// Starts pondering: makes the predicted reply from the principal variation. 0 when the engine
// ponders now, -1 when there is no move to ponder on (or it would end the game).
int XboardSession::startPondering() {
  ponderMove = game.legalPvMove(game.position.sideToMove, 1);
  if (ponderMove) {
    pondering = 1;
    if (!game.doPredictedMove(ponderMove)) {
      pondering = 0;
      game.position.undoMove();
      ponderMove = kNoMove;
    }
  }
  return pondering ? 0 : -1;
}

int XboardSession::readAndDispatch(int side) {
  char line[256];
  if (firstLineWaiting_) {
    std::memcpy(line, firstLine_, sizeof line);
    firstLineWaiting_ = false;
  } else if (pendingLine_[0]) {
    std::memcpy(line, pendingLine_, sizeof line);
  } else {
    readLine(line);
  }
  pendingLine_[0] = 0;
  int r = parseCommand(line);
  if (r == kResultNone) r = handleMoveLine(line, side);
  return r;
}

bool XboardSession::inputDuringSearch() {
  if (analyzeMode) return analysisInput() != 0;
  if (!pondering) {
    // go while the engine thinks on its own move asks for what it does already (after undo
    // it thinks for the side to move at once): taken, the search goes on, and the engine
    // moves once. Any other line ends the search and waits for the main loop.
    char start[kPeekChars + 1];
    if (!peekLine(start, sizeof start) || std::strncmp(start, "go", 2) != 0) return true;
    skipLine();
    return false;
  }
  return ponderingInput() != 0;
}

// A line read while pondering: a setting is carried out at once, the predicted move goes on
// as a search of the engine's own; anything else ends the search and waits for the main loop.
int XboardSession::ponderingInput() {
  readLine(pendingLine_);
  // A command that changes the position must not run under a search: the search ends
  // and the main loop carries it out once the prediction has been taken back.
  if (std::strncmp(pendingLine_, "setboard", 8) == 0 || std::strncmp(pendingLine_, "undo", 4) == 0) {
    pondering = 0;
    return 1;
  }
  int r = parseCommand(pendingLine_);
  if (!ponderEnabled) {
    pondering = 0;
    if (r == kResultDone) pendingLine_[0] = 0;
  } else if (r != kResultDone) {
    pondering = 0;
  } else {
    if (game.engineSide != game.position.sideToMove) pondering = 0;
    pendingLine_[0] = 0;
  }
  if (r == kResultNone) {
    Move m;
    if (parseMove(game.position, pendingLine_, ponderMove.side(), ponderMove, m) <= 0) return 1;
    pendingLine_[0] = 0;
    ponderMove = kNoMove;
    return 0;
  }
  return pondering ? 0 : 1;
}

// The position on the board is analysed until a line ends the search. An analysis that ran
// to its end is repeated only for another position or depth limit, or when the front end asks
// for it (analyze, new, setboard).
void XboardSession::analyse() {
  HashKey key = game.position.keyFor(game.position.sideToMove);
  int slot = game.position.gamePly & kRingMask;
  if (boardEmpty_ || everyRootMoveExcluded()) {
    analysisDone = 1;  // nothing to search until a position comes or a move is included again
  } else if (!analysisDone || key != analysed_.key || slot != analysed_.recordSlot ||
             game.position.fiftyMoveCount != analysed_.fiftyMoveCount || game.clock.maxDepth != analysed_.depth) {
    calc(game.clock.maxDepth, game.clock.timeLeft);
    analysisDone = !game.threads.progress().stopped;
    analysed_ = {key, slot, game.position.fiftyMoveCount, game.clock.maxDepth};
  }
}

bool XboardSession::step() {
  if (analyzeMode) {
    analyse();
  } else if (game.engineSide == game.position.sideToMove) {
    lastResult_ = calc(game.clock.maxDepth, game.clock.timeLeft);
  } else if (lastResult_ == kResultDone && ponderEnabled && game.engineSide != -1 && !game.book.open) {
    lastResult_ = startPondering();
  }
  // With pondering on, the engine's move is followed by the start of pondering and that by the
  // search on the predicted move, each in a pass of its own, without reading a line between.
  if (!analyzeMode && ponderEnabled && !game.book.open && game.engineSide != -1 && lastResult_ == kResultDone)
    return true;
  lastResult_ = readAndDispatch(game.position.sideToMove);
  if (lastResult_ > 0) game.engineSide = -1;
  if (lastResult_ == kResultQuit) return false;
  if (lastResult_ == kResultNew) startGame();
  if (lastResult_ == kResultTakeBack) game.takeBack(2);
  return true;
}

int XboardSession::run(const char* first) {
  game.setBookReporter([](const char* text) { std::printf("tellusererror %s\n", text); });
  if (first) {
    std::snprintf(firstLine_, sizeof firstLine_, "%s", first);
    firstLineWaiting_ = true;
  }
  while (step()) {
  }
  return 0;
}

int XboardSession::handleMoveLine(char* line, int side, int* parsed) {
  Move m;
  // On a board with no piece every move text is one that fits no legal move.
  int verdict = parseMove(game.position, line, side, kNoMove, m);
  if (boardEmpty_ && verdict > 0) verdict = 0;
  if (parsed) *parsed = verdict;
  if (verdict <= 0) {
    if (verdict == 0) {
      // A move the front end sent that is refused: on standard output in the protocol's form,
      // where the front end reads it, as well as on standard error.
      int len = static_cast<int>(std::strlen(line));
      while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) len--;
      std::printf("Illegal move: %.*s\n", len, line);
    }
    printUnplayableMove(line, verdict);
    return kResultNone;
  }
  return announceResult(game.doMove(m));
}

}  // namespace quandrel
