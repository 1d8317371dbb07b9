#include "protocol/command.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "protocol/control.h"
#include "protocol/fen.h"
#include "protocol/init.h"
#include "protocol/textutil.h"

namespace quandrel {

namespace {
constexpr const char* kFeatures =
    kWindows ? "feature setboard=1 myname=\"Quandrel 5.2.9 Vexa\" colors=0 analyze=0 done=1\n"
             : "feature setboard=1 myname=\"Quandrel 5.2.9 QZ\" colors=0 analyze=1 reuse=0 setboard=1 done=1\n";

constexpr const char* kIgnored[] = {"result",   "otim",     "draw",     "st",     "bk",     "hint",
                                    "computer", "protover", "accepted", "random", "rating", "name"};

bool startsWith(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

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

void readLevel(const char* p) {
  int values[3] = {mps, 0, timeIncrement};
  if constexpr (kWindows) {
    Word w;
    for (int& value : values) {
      if (!nextWord(p, w)) break;
      const char* q = w.text;
      readInt(q, value);
    }
  } else {
    for (int& value : values)
      if (!readInt(p, value)) break;
  }
  mps = values[0];
  timeIncrement = values[2];
}
}  // namespace

bool takeBack(int n) {
  if ((count & 1023) - setupIndex < n) return false;
  for (int i = 0; i < n; i++) undoMove();
  return true;
}

int parseCommand(char* line) {
  if (startsWith(line, "xboard")) {
    std::printf("%s", kFeatures);
    return RESULT_DONE;
  }
  if (startsWith(line, "quit")) return RESULT_QUIT;
  if (startsWith(line, "new")) {
    if (!kWindows && analyzeMode) {
      initEngine();
      return RESULT_DONE;
    }
    return RESULT_NEW;
  }
  if (startsWith(line, "remove")) return RESULT_TAKEBACK;
  if (startsWith(line, "force")) {
    engineSide = -1;
    return RESULT_DONE;
  }
  if (startsWith(line, "go")) {
    engineSide = pondering ? onmove ^ 1 : onmove;
    return RESULT_DONE;
  }
  if (startsWith(line, "setboard")) {
    if (!_parse_fen(argumentAt(line, 9))) std::printf("tellusererror Illegal position\n");
    return RESULT_DONE;
  }
  if (!kWindows) {
    if (startsWith(line, "analyze")) {
      analyzeMode = 1;
      if (!depthSetByCommand) maxDepth = 86;
      engineSide = onmove;
      return RESULT_DONE;
    }
    if (line[0] == '.') return RESULT_DONE;
    if (startsWith(line, "exit")) {
      analyzeMode = 0;
      return RESULT_DONE;
    }
  }
  if (startsWith(line, "undo")) {
    takeBack(1);
    return RESULT_DONE;
  }
  if (startsWith(line, "easy")) {
    ponderEnabled = 0;
    return RESULT_DONE;
  }
  if (startsWith(line, "hard")) {
    ponderEnabled = 1;
    return RESULT_DONE;
  }
  if (startsWith(line, "sd")) {
    readNumber(argumentAt(line, 3), maxDepth);
    depthSetByCommand = maxDepth;
    return RESULT_DONE;
  }
  if (startsWith(line, "time")) {
    readNumber(argumentAt(line, 5), timeLeft);
    return RESULT_DONE;
  }
  if (startsWith(line, "level")) {
    readLevel(argumentAt(line, 6));
    return RESULT_DONE;
  }
  if (startsWith(line, "post")) {
    showThinking = 1;
    return RESULT_DONE;
  }
  if (startsWith(line, "nopost")) {
    showThinking = 0;
    return RESULT_DONE;
  }
  for (const char* word : kIgnored)
    if (startsWith(line, word)) return RESULT_DONE;
  return RESULT_NONE;
}

}  // namespace quandrel
