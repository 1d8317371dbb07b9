// The xboard commands: one table from the command word to its handler, searched in order.
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/position.h"
#include "board/textutil.h"
#include "engine/game.h"
#include "protocol/input.h"
#include "protocol/version.h"
#include "protocol/xboard.h"
#include "search/threads.h"

namespace quandrel {

namespace {
// The feature line that ends the features (done=1), after the others: front ends stop reading
// features there (PyChess), or take later ones for a second set of options (xboard, which
// starts the engine afresh for every game).
constexpr const char* kLastFeatures = kWindows ? "feature setboard=1 myname=\"%s\" colors=0 analyze=0 done=1\n"
                                               : "feature setboard=1 myname=\"%s\" colors=0 analyze=1 reuse=0 "
                                                 "setboard=1 done=1\n";

constexpr const char* kIgnored[] = {"result",   "otim",     "draw",     "st",     "bk",     "hint", "computer",
                                    "protover", "accepted", "rejected", "random", "rating", "name"};

// Commands that only change settings (or are ignored): an analysis search takes them in
// its stride; any other line ends it and the analysis starts again once the line is handled.
constexpr const char* kSettings[] = {"easy", "hard", "time", "level", "post", "nopost", "cores", "memory", "ping"};

bool startsWith(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

bool isSettingLine(const char* line) {
  for (const char* word : kSettings)
    if (startsWith(line, word)) return true;
  for (const char* word : kIgnored)
    if (startsWith(line, word)) return true;
  return false;
}

// The argument text at a fixed offset, or the empty text when the line is shorter.
const char* argumentAt(const char* line, std::size_t offset) {
  return std::strlen(line) >= offset ? line + offset : "";
}

// Reads a number into v. The Linux builds read from the offset on, skipping white space;
// the Windows build reads the whole space-separated field.
void readNumber(const char* p, int& v) {
  if constexpr (kWindows) {
    while (*p == ' ') p++;
  }
  readInt(p, v);
}

// How a table entry's word must begin the line: as a prefix of whatever follows (the way
// xboard's commands were always read, so "newgame" is new), or as a whole word.
enum class Match { Prefix, Word };
}  // namespace

struct XboardSession::CommandEntry {
  const char* word;
  Match match;
  bool analysis;  // a command of the analysis mode, which the Windows build does not have
  int (*run)(XboardSession& s, char* line);
};

// In the order the line is matched against them: an earlier word that begins a later one wins.
const XboardSession::CommandEntry XboardSession::kCommands[] = {
    {"xboard", Match::Prefix, false,
     [](XboardSession& s, char*) {
       std::printf("feature done=0\n");
       std::printf("feature ping=1\n");
       s.announceOptions();
       std::printf(kLastFeatures, kEngineName);
       return int{kResultDone};
     }},
    {"ping", Match::Word, false, [](XboardSession& s, char* line) { return s.ping(line); }},
    {"quit", Match::Prefix, false, [](XboardSession&, char*) { return int{kResultQuit}; }},
    {"variant", Match::Prefix, false, [](XboardSession& s, char* line) { return s.variant(line); }},
    {"new", Match::Prefix, false, [](XboardSession& s, char* line) { return s.newGame(line); }},
    {"remove", Match::Prefix, false, [](XboardSession&, char*) { return int{kResultTakeBack}; }},
    {"force", Match::Prefix, false,
     [](XboardSession& s, char*) {
       s.game.engineSide = -1;
       return int{kResultDone};
     }},
    {"go", Match::Prefix, false, [](XboardSession& s, char* line) { return s.go(line); }},
    {"setboard", Match::Prefix, false, [](XboardSession& s, char* line) { return s.setboard(line); }},
    {"analyze", Match::Prefix, true, [](XboardSession& s, char* line) { return s.analyze(line); }},
    {".", Match::Prefix, true, [](XboardSession& s, char* line) { return s.status(line); }},
    {"exit", Match::Prefix, true,
     [](XboardSession& s, char*) {
       s.analyzeMode = 0;
       return int{kResultDone};
     }},
    {"undo", Match::Prefix, false,
     [](XboardSession& s, char*) {
       s.game.takeBack(1);
       return int{kResultDone};
     }},
    {"easy", Match::Prefix, false,
     [](XboardSession& s, char*) {
       s.ponderEnabled = 0;
       return int{kResultDone};
     }},
    {"hard", Match::Prefix, false,
     [](XboardSession& s, char*) {
       s.ponderEnabled = 1;
       return int{kResultDone};
     }},
    {"sd", Match::Prefix, false, [](XboardSession& s, char* line) { return s.sd(line); }},
    {"time", Match::Prefix, false,
     [](XboardSession& s, char* line) {
       readNumber(argumentAt(line, 5), s.game.clock.timeLeft);
       return int{kResultDone};
     }},
    {"level", Match::Prefix, false, [](XboardSession& s, char* line) { return s.level(line); }},
    {"st", Match::Word, false,
     [](XboardSession& s, char* line) {
       readNumber(argumentAt(line, 3), s.game.clock.secondsPerMove);
       return int{kResultDone};
     }},
    {"post", Match::Prefix, false,
     [](XboardSession& s, char*) {
       s.showThinking = 1;
       return int{kResultDone};
     }},
    {"nopost", Match::Prefix, false,
     [](XboardSession& s, char*) {
       s.showThinking = 0;
       return int{kResultDone};
     }},
};

int XboardSession::parseCommand(char* line) {
  for (const CommandEntry& c : kCommands) {
    if (c.analysis && kWindows) continue;
    std::size_t n = std::strlen(c.word);
    if (std::strncmp(line, c.word, n) != 0) continue;
    if (c.match == Match::Word && !isSeparator(line[n]) && line[n]) continue;
    return c.run(*this, line);
  }
  // The engine's options, the threads and the hash size a front end gives (taken at the next
  // search) and the root moves left out.
  if (handleOptionCommand(line)) return kResultDone;
  for (const char* word : kIgnored)
    if (startsWith(line, word)) return kResultDone;
  return kResultNone;
}

int XboardSession::analysisInput() {
  readLine(pendingLine_);
  if (pendingLine_[0] != '.' && !isSettingLine(pendingLine_)) return 1;
  parseCommand(pendingLine_);
  pendingLine_[0] = 0;
  return 0;
}

// Every earlier line has been carried out (a search on the engine's move ends before this
// line is read, and its move comes first): the answer says so.
int XboardSession::ping(char* line) {
  Word n;
  const char* p = line + 4;
  if (nextWord(p, n))
    std::printf("pong %s\n", n.text);
  else
    std::printf("pong\n");
  return kResultDone;
}

// Chess960 (fischerandom) or standard chess (normal) until the next new; the position comes
// with setboard. Other variants are refused.
int XboardSession::variant(char* line) {
  Word v;
  const char* p = line + 7;
  bool known = nextWord(p, v) && (std::strcmp(v.text, "fischerandom") == 0 || std::strcmp(v.text, "normal") == 0);
  if (!known) {
    std::printf("Error (unsupported variant): %s\n", line);
    return kResultDone;
  }
  game.position.chess960 = std::strcmp(v.text, "fischerandom") == 0;
  return kResultDone;
}

// A new game is standard chess. In analysis mode it is the start position, analysed at once;
// the keys of the positions stay as they are, so that repetitions are still found.
int XboardSession::newGame(char*) {
  game.position.chess960 = false;
  boardEmpty_ = false;
  if (!kWindows && analyzeMode) {
    game.setUp(sfen);
    analysisDone = 0;
    return kResultDone;
  }
  return kResultNew;
}

// While pondering the predicted reply is on the board: the engine plays the side really to move.
int XboardSession::go(char*) {
  if (boardEmpty_) return kResultDone;
  game.engineSide = pondering ? game.position.sideToMove ^ 1 : game.position.sideToMove;
  return kResultDone;
}

// A board with no piece on it is no position to play or analyse, but no error either (PyChess
// parks its analyser on one): the engine plays for neither side and waits for the next position.
int XboardSession::setboard(char* line) {
  const char* fen = argumentAt(line, 9);
  if (fenPlacesNoPiece(fen)) {
    boardEmpty_ = true;
    game.engineSide = -1;
  } else if (game.setUp(fen)) {
    boardEmpty_ = false;
  } else {
    std::printf("tellusererror Illegal position\n");
  }
  analysisDone = 0;
  return kResultDone;
}

// Analysis is force mode with a search of the position on the board: the engine plays for
// neither side, also after exit. Its depth is 86 (practically none) unless sd gave one.
int XboardSession::analyze(char*) {
  analyzeMode = 1;
  if (!game.clock.depthSetByCommand) game.clock.maxDepth = 86;
  game.engineSide = -1;
  analysisDone = 0;
  return kResultDone;
}

int XboardSession::status(char*) {
  if (analyzeMode) printSearchStatus();
  return kResultDone;
}

int XboardSession::sd(char* line) {
  readNumber(argumentAt(line, 3), game.clock.maxDepth);
  game.clock.depthSetByCommand = game.clock.maxDepth;
  return kResultDone;
}

// level MPS BASE INC, BASE in minutes or minutes:seconds, INC in seconds with a fraction when
// the front end has one (xboard's -inc 0.1 sends "level 0 0:10 0.1"). The base time itself is
// not kept (the clock comes with time); a field that is missing or not a number leaves its
// setting. A level replaces a fixed time per move.
int XboardSession::level(char* line) {
  const char* p = argumentAt(line, 6);
  Word w;
  for (int field = 0; field < 3 && nextWord(p, w); field++) {
    const char* q = w.text;
    if (field == 0) readInt(q, game.clock.movesPerSession);
    if (field == 2) readSecondsAsMs(q, game.clock.incrementMs);
  }
  game.clock.secondsPerMove = 0;
  return kResultDone;
}

}  // namespace quandrel
