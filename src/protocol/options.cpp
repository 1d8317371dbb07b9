/*
 * Carries out the xboard lines option, cores, memory, exclude and include, and hands the search
 * the root moves that remain. handleOptionCommand picks a handler by the line's beginning. Values
 * for threads, hash, strength, network and book go straight into game, while the line count, book
 * use and exclusions wait in settings. Code that needs the excluded moves gets them through
 * exclusions(), which first empties a list made for another position, so playing a move needs no
 * clean-up here.
 */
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
  // A bare "cores" has 5 characters but its offset is 6, so the length is checked before the
  // pointer moves past the terminating zero.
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
  // Empty text and trailing characters ("12x") are refused. A number too large for long long comes
  // back from strtoll as its limit, so it still counts as a number and the callers cut it down.
  return end != text && *end == 0;
}

// The value of a number option, clamped to lo..hi with a word to the user; false (and the
// setting stays) when it is no number.
bool numberValue(const char* name, const char* value, int lo, int hi, int& out) {
  long long v;
  if (!readWhole(value, v)) {
    std::printf("tellusererror Option %s needs a number from %d to %d, not '%.40s'\n", name, lo, hi, value);
    return false;
  }
  // The clamp is done in long long, before the cast, so a huge number cannot wrap into the range.
  // Threads=0 becomes 1, and v != out then triggers the message.
  out = static_cast<int>(v < lo ? lo : v > hi ? hi : v);
  if (v != out) std::printf("telluser Option %s: %lld is out of range %d to %d; set to %d\n", name, v, lo, hi, out);
  return true;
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
  // The key alone would match again when a position recurs. A list made at ply 10 is dropped when
  // the same position returns at ply 14.
  if (key != settings.excludedKey || game.position.gamePly != settings.excludedPly) {
    settings.excluded.size = 0;
    settings.excludedKey = key;
    settings.excludedPly = game.position.gamePly;
  }
  return settings.excluded;
}

void XboardSession::setOption(const char* line) {
  char text[256];
  argument(line, 6, text, sizeof text);
  char* eq = std::strchr(text, '=');
  const char* value = eq ? eq + 1 : "";
  // Cuts text in two at the first '=', and value points into the same buffer. "Book File=a=b.bin"
  // gives the name "Book File" and the value "a=b.bin". Without '=' the value is empty, which the
  // number options refuse.
  if (eq) *eq = 0;
  const char* name = text;
  int v;
  if (std::strcmp(name, "Threads") == 0) {
    if (numberValue(name, value, 1, kMaxThreads, v)) {
      game.threads.setThreads(v);
      // Makes frontEndValue pass over the first cores number, so that it does not undo this
      // choice.
      settings.threads.chosen = true;
    }
  } else if (std::strcmp(name, "Hash") == 0) {
    if (numberValue(name, value, kMinHashMb, kMaxHashMb, v)) {
      game.threads.setHashMb(v);
      settings.hash.chosen = true;
    }
  } else if (std::strcmp(name, "MultiPV") == 0) {
    if (numberValue(name, value, 1, kMaxMultiPv, v)) settings.multiPv = v;
  } else if (std::strcmp(name, "OwnBook") == 0) {
    if (numberValue(name, value, 0, 1, v)) {
      settings.ownBook = v != 0;
      if (!settings.ownBook) game.book.open = 0;  // a book the game follows now is closed at once
    }
  } else if (std::strcmp(name, "Search") == 0) {
    // From the next search on.
    if (std::strcmp(value, "Strong") == 0) {
      game.threads.setSearchMode(SearchMode::Strong);
    } else if (std::strcmp(value, "Classic") == 0) {
      game.threads.setSearchMode(SearchMode::Classic);
    } else {
      std::printf("tellusererror Option Search: %.40s is neither Classic nor Strong\n", value);
      return;
    }
  } else if (std::strcmp(name, "Limit Strength") == 0) {
    if (numberValue(name, value, 0, 1, v)) game.strength.limited = v != 0;
  } else if (std::strcmp(name, "Elo") == 0) {
    if (numberValue(name, value, kMinElo, kMaxElo, v)) game.strength.elo = v;
  } else if (std::strcmp(name, "Eval File") == 0) {
    const char* why = nullptr;
    if (!game.loadNetwork(value, why))
      std::printf("tellusererror Cannot use the network file '%.200s': %s; the network stays as it was\n", value, why);
  } else if (std::strcmp(name, "Book File") == 0) {
    // The file is read at the next new game.
    if (!game.book.nameFile(value)) std::printf("tellusererror Cannot read the book file '%.200s'\n", value);
  } else {
    std::printf("Error (unknown option): %.40s\n", name);
    return;
  }
  analysisDone = 0;  // an analysis shows the new setting at once
}

// cores N and memory N: see SettingSource.
void XboardSession::frontEndValue(const char* line, std::size_t offset, SettingSource& source, const char* what,
                                  int current, void (ThreadPool::*set)(int)) {
  char text[32];
  argument(line, offset, text, sizeof text);
  long long v;
  if (!readWhole(text, v) || v <= 0) return;
  // Capped before the cast to int: 5000000000 becomes 1048576. The ranges of the Threads and Hash
  // options are not applied here.
  int n = v > 1 << 20 ? 1 << 20 : static_cast<int>(v);
  // The first number counts unless the setting was chosen already; a later one counts only when it
  // differs from the one before. With 8 threads chosen, "cores 4" keeps 8 however often it is
  // repeated, and "cores 2" then sets 2. A lastSent of 0 can mean "none yet" because n is at least
  // 1.
  bool counts = source.lastSent == 0 ? !source.chosen : n != source.lastSent;
  // Recorded even when the number is not applied, or its repetition would look like a change.
  source.lastSent = n;
  if (counts)
    (game.threads.*set)(n);
  else if (n != current)
    std::printf("# %s %d: keeping %d from the command line or the option\n", what, n, current);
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
  // The length test comes first, so text of 16 or more characters never reaches parseMove.
  if (std::strlen(text) >= 16 || parseMove(game.position, text, game.position.sideToMove, kNoMove, m) <= 0) {
    std::printf("Error (no legal move here): %s %.20s\n", leaveOut ? "exclude" : "include", text);
    return;
  }
  for (int i = 0; i < list.size; i++)
    if (list.moves[i] == m) {
      // The last move fills the gap: including b in a, b, c, d leaves a, d, c. The order may
      // change because the list is only asked whether it contains a move.
      if (!leaveOut) list.moves[i] = list.moves[--list.size];
      return;
    }
  // Reached only for a move not in the list yet, so excluding it twice stores it once; including a
  // move that was not excluded changes nothing.
  if (leaveOut) list.moves[list.size++] = m;
}

// Shows the settings in force at the time of the call as the options' values, so anything that
// should appear there must be set before.
void XboardSession::announceOptions() const {
  std::printf(
      "feature option=\"Threads -spin %d 1 %d\" option=\"Hash -spin %d %d %d\" option=\"MultiPV -spin %d 1 %d\" "
      "option=\"OwnBook -check %d\" option=\"Book File -file %s\" option=\"Search -combo %s\" "
      "option=\"Eval File -file %s\" "
      "option=\"Limit Strength -check %d\" option=\"Elo -spin %d %d %d\" variants=\"normal,fischerandom\" smp=1 "
      "memory=1%s\n",
      game.threads.threads(), kMaxThreads, game.threads.hashMb(), kMinHashMb, kMaxHashMb, settings.multiPv, kMaxMultiPv,
      settings.ownBook ? 1 : 0, game.book.file(),
      game.threads.searchMode() == SearchMode::Strong ? "Classic /// *Strong" : "*Classic /// Strong",
      game.networkFile(), game.strength.limited ? 1 : 0, game.strength.elo, kMinElo, kMaxElo,
      kWindows ? "" : " exclude=1");
}

// True means the line was recognised, even if its value was then refused; false leaves it to the
// caller.
bool XboardSession::handleOptionCommand(const char* line) {
  if (startsWith(line, "option ")) {
    setOption(line);
  } else if (startsWith(line, "cores")) {
    frontEndValue(line, 6, settings.threads, "cores", game.threads.threads(), &ThreadPool::setThreads);
  } else if (startsWith(line, "memory")) {
    frontEndValue(line, 7, settings.hash, "memory", game.threads.hashMb(), &ThreadPool::setHashMb);
  } else if (!kWindows && startsWith(line, "exclude ")) {
    // The kWindows test must agree with announceOptions, which leaves out exclude=1 under the same
    // condition.
    exclude(line, true);
  } else if (!kWindows && startsWith(line, "include ")) {
    exclude(line, false);
  } else {
    return false;
  }
  return true;
}

// root.moves is filled only when something is excluded. It also stays empty when nothing is left,
// which looks the same as no restriction; everyRootMoveExcluded tells the two cases apart.
RootChoice XboardSession::rootChoice() {
  RootChoice root;
  root.multiPv = settings.multiPv;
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
  // Without this return, a position with no legal move would pass the loop below and be reported
  // as fully excluded.
  if (out.size == 0) return false;
  MoveList legal;
  legalMoves(game, legal);
  for (Move m : legal)
    if (!out.contains(m)) return false;
  return true;
}

}  // namespace quandrel
