#include "protocol/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/notation.h"
#include "board/position.h"
#include "engine/book.h"
#include "engine/game.h"
#include "protocol/xboard.h"
#include "search/hash.h"
#include "search/threads.h"

namespace quandrel {

namespace {
bool startsWith(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

// The word after the command (from offset on, without the line end).
void argument(const char* line, std::size_t offset, char* out, std::size_t size) {
  const char* p = std::strlen(line) >= offset ? line + offset : "";
  while (*p == ' ' || *p == '\t') p++;
  std::size_t n = 0;
  while (p[n] && p[n] != '\n' && p[n] != '\r' && n + 1 < size) {
    out[n] = p[n];
    n++;
  }
  while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\t')) n--;
  out[n] = 0;
}

// A whole number in text; false when text is none.
bool readWhole(const char* text, long long& v) {
  char* end = nullptr;
  v = std::strtoll(text, &end, 10);
  return end != text && *end == 0;
}

void legalMoves(const Game& game, MoveList& list) {
  int side = game.position.sideToMove;
  Position p = game.position;
  p.generateMoves(p.checkersOf(side), side, list);
}
}  // namespace

// The exclusions are those of the game's position; another position starts with none.
MoveList& XboardSession::exclusions() {
  HashKey key = game.position.keyFor(game.position.sideToMove);
  if (key != settings.excludedKey || game.position.gamePly != settings.excludedPly) {
    settings.excluded.size = 0;
    settings.excludedKey = key;
    settings.excludedPly = game.position.gamePly;
  }
  return settings.excluded;
}

// option NAME=VALUE: a value out of range is clamped (telluser), one that does not fit the
// option refused (tellusererror).
void XboardSession::setOption(const char* line) {
  char text[256];
  argument(line, 6, text, sizeof text);
  char* eq = std::strchr(text, '=');
  const char* value = eq ? eq + 1 : "";
  if (eq) *eq = 0;
  const OptionSpec* option = options.find(text);
  if (!option) {
    std::printf("Error (unknown option): %.40s\n", text);
    return;
  }
  char message[320];
  bool taken = options.set(*option, value, message, sizeof message);
  if (message[0]) std::printf("%s %s\n", taken ? "telluser" : "tellusererror", message);
  if (taken) analysisDone = 0;  // an analysis shows the new setting at once
}

// cores N and memory N: xboard's own Cores and Hash Size, which the dialog's Threads and Hash
// and the command line outrank (see ValueSource); a value kept against them is said.
void XboardSession::frontEndValue(const char* line, std::size_t offset, OptionId id, const char* what) {
  char text[32];
  argument(line, offset, text, sizeof text);
  long long v;
  if (!readWhole(text, v) || v <= 0) return;
  int kept = 0;
  ValueSource source = options.frontEndValue(id, v, kept);
  if (source > ValueSource::FrontEnd && kept != v)
    std::printf("# %s %lld: keeping %d from the %s\n", what, v, kept,
                source == ValueSource::Option ? "option" : "command line");
}

void XboardSession::exclude(const char* line, bool leaveOut) {
  char text[32];
  argument(line, 7, text, sizeof text);
  MoveList& list = exclusions();
  analysisDone = 0;
  if (std::strcmp(text, "all") == 0) {
    if (leaveOut)
      legalMoves(game, list);
    else
      list.size = 0;
    return;
  }
  Move m;
  if (!parseMoveWord(game.position, text, m)) {
    std::printf("Error (no legal move here): %s %.20s\n", leaveOut ? "exclude" : "include", text);
    return;
  }
  for (int i = 0; i < list.size; i++)
    if (list.moves[i] == m) {
      if (!leaveOut) list.moves[i] = list.moves[--list.size];
      return;
    }
  if (leaveOut) list.moves[list.size++] = m;
}

void XboardSession::announceOptions() const {
  char words[1024];
  options.xboardWords(words, sizeof words);
  std::printf("feature %s variants=\"normal,fischerandom\" smp=1 memory=1%s\n", words, kWindows ? "" : " exclude=1");
}

bool XboardSession::handleOptionCommand(const char* line) {
  if (startsWith(line, "option ")) {
    setOption(line);
  } else if (startsWith(line, "cores")) {
    frontEndValue(line, 6, OptionId::Threads, "cores");
  } else if (startsWith(line, "memory")) {
    frontEndValue(line, 7, OptionId::Hash, "memory");
  } else if (!kWindows && startsWith(line, "exclude ")) {
    exclude(line, true);
  } else if (!kWindows && startsWith(line, "include ")) {
    exclude(line, false);
  } else {
    return false;
  }
  return true;
}

RootChoice XboardSession::rootChoice() {
  RootChoice root;
  root.multiPv = options.values.multiPv;
  MoveList& out = exclusions();
  if (out.size == 0) return root;
  MoveList legal;
  legalMoves(game, legal);
  for (Move m : legal)
    if (!out.contains(m)) root.moves.moves[root.moves.size++] = m;
  return root;
}

bool XboardSession::everyRootMoveExcluded() {
  MoveList& out = exclusions();
  if (out.size == 0) return false;
  MoveList legal;
  legalMoves(game, legal);
  for (Move m : legal)
    if (!out.contains(m)) return false;
  return true;
}

}  // namespace quandrel
