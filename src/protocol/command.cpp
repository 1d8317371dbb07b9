#include "protocol/command.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "board/textutil.h"
#include "engine/game.h"
#include "protocol/input.h"
#include "protocol/options.h"
#include "protocol/xboard.h"
#include "search/threads.h"

namespace quandrel {

namespace {
constexpr const char* kFeatures =
    kWindows ? "feature setboard=1 myname=\"Quandrel 5.2.9 Vexa\" colors=0 analyze=0 done=1\n"
             : "feature setboard=1 myname=\"Quandrel 5.2.9 QZ\" colors=0 analyze=1 reuse=0 setboard=1 done=1\n";

constexpr const char* kIgnored[] = {"result",   "otim",     "draw",     "st",     "bk",     "hint",
                                    "computer", "protover", "accepted", "random", "rating", "name"};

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

// level MPS BASE INC, BASE in minutes or minutes:seconds. The base time itself is not kept
// (the clock comes with time); a field that is missing or not a number leaves its setting.
// A level replaces a fixed time per move.
void readLevel(const char* p) {
  int values[3] = {game.clock.movesPerSession, 0, game.clock.increment};
  Word w;
  for (int& value : values) {
    if (!nextWord(p, w)) break;
    const char* q = w.text;
    readInt(q, value);
  }
  game.clock.movesPerSession = values[0];
  game.clock.increment = values[2];
  game.clock.secondsPerMove = 0;
}
}  // namespace

int analysisInput() {
  readLine(irbuf);
  if (irbuf[0] != '.' && !isSettingLine(irbuf)) return 1;
  parseCommand(irbuf);
  irbuf[0] = 0;
  return 0;
}

int parseCommand(char* line) {
  if (startsWith(line, "xboard")) {
    std::printf("%s", kFeatures);
    std::printf("feature ping=1\n");
    announceOptions();
    return RESULT_DONE;
  }
  if (startsWith(line, "ping") && (isSeparator(line[4]) || !line[4])) {
    // Every earlier line has been carried out (a search on the engine's move ends before
    // this line is read, and its move comes first): the answer says so.
    Word n;
    const char* p = line + 4;
    if (nextWord(p, n))
      std::printf("pong %s\n", n.text);
    else
      std::printf("pong\n");
    return RESULT_DONE;
  }
  if (startsWith(line, "quit")) return RESULT_QUIT;
  if (startsWith(line, "variant")) {
    // Chess960 (fischerandom) or standard chess (normal) until the next new; the position
    // comes with setboard. Other variants are refused.
    Word v;
    const char* p = line + 7;
    bool known = nextWord(p, v) && (std::strcmp(v.text, "fischerandom") == 0 || std::strcmp(v.text, "normal") == 0);
    if (!known) {
      std::printf("Error (unsupported variant): %s\n", line);
      return RESULT_DONE;
    }
    game.position.chess960 = std::strcmp(v.text, "fischerandom") == 0;
    return RESULT_DONE;
  }
  if (startsWith(line, "new")) {
    game.position.chess960 = false;
    // In analysis mode a new game is the start position, analysed at once; the keys of the
    // positions stay as they are, so that repetitions are still found.
    if (!kWindows && game.analyzeMode) {
      game.setUp(sfen);
      game.analysisDone = 0;
      return RESULT_DONE;
    }
    return RESULT_NEW;
  }
  if (startsWith(line, "remove")) return RESULT_TAKEBACK;
  if (startsWith(line, "force")) {
    game.engineSide = -1;
    return RESULT_DONE;
  }
  if (startsWith(line, "go")) {
    game.engineSide = game.pondering ? game.position.sideToMove ^ 1 : game.position.sideToMove;
    return RESULT_DONE;
  }
  if (startsWith(line, "setboard")) {
    if (!game.setUp(argumentAt(line, 9))) std::printf("tellusererror Illegal position\n");
    game.analysisDone = 0;
    return RESULT_DONE;
  }
  if (!kWindows) {
    // Analysis is force mode with a search of the position on the board: the engine plays
    // for neither side, also after exit.
    if (startsWith(line, "analyze")) {
      game.analyzeMode = 1;
      if (!game.clock.depthSetByCommand) game.clock.maxDepth = 86;
      game.engineSide = -1;
      game.analysisDone = 0;
      return RESULT_DONE;
    }
    if (line[0] == '.') {
      if (game.analyzeMode) printSearchStatus();
      return RESULT_DONE;
    }
    if (startsWith(line, "exit")) {
      game.analyzeMode = 0;
      return RESULT_DONE;
    }
  }
  if (startsWith(line, "undo")) {
    game.takeBack(1);
    return RESULT_DONE;
  }
  if (startsWith(line, "easy")) {
    game.ponderEnabled = 0;
    return RESULT_DONE;
  }
  if (startsWith(line, "hard")) {
    game.ponderEnabled = 1;
    return RESULT_DONE;
  }
  if (startsWith(line, "sd")) {
    readNumber(argumentAt(line, 3), game.clock.maxDepth);
    game.clock.depthSetByCommand = game.clock.maxDepth;
    return RESULT_DONE;
  }
  if (startsWith(line, "time")) {
    readNumber(argumentAt(line, 5), game.clock.timeLeft);
    return RESULT_DONE;
  }
  if (startsWith(line, "level")) {
    readLevel(argumentAt(line, 6));
    return RESULT_DONE;
  }
  if (startsWith(line, "st") && (isSeparator(line[2]) || !line[2])) {
    readNumber(argumentAt(line, 3), game.clock.secondsPerMove);
    return RESULT_DONE;
  }
  if (startsWith(line, "post")) {
    game.showThinking = 1;
    return RESULT_DONE;
  }
  if (startsWith(line, "nopost")) {
    game.showThinking = 0;
    return RESULT_DONE;
  }
  // The engine's options, the threads and the hash size a front end gives (taken at the next
  // search) and the root moves left out.
  if (handleOptionCommand(line)) return RESULT_DONE;
  for (const char* word : kIgnored)
    if (startsWith(line, word)) return RESULT_DONE;
  return RESULT_NONE;
}

}  // namespace quandrel
