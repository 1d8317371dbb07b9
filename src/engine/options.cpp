#include "engine/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/notation.h"
#include "board/textutil.h"
#include "engine/game.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/threads.h"

namespace quandrel {

namespace {
constexpr SearchMode kModes[] = {SearchMode::Classic, SearchMode::Strong};

// A check's value: true or 1, false or 0; -1 for anything else.
int checkValue(const char* text) {
  if (sameWord(text, "true") || std::strcmp(text, "1") == 0) return 1;
  if (sameWord(text, "false") || std::strcmp(text, "0") == 0) return 0;
  return -1;
}

// The one clamping rule: a number outside the option's range is the nearer end of it.
int clamped(const OptionSpec& o, long long v) { return static_cast<int>(v < o.min ? o.min : v > o.max ? o.max : v); }
}  // namespace

bool parseSearchMode(const char* text, SearchMode& mode) {
  for (SearchMode m : kModes)
    if (sameWord(text, searchModeName(m))) {
      mode = m;
      return true;
    }
  return false;
}

const char* searchModeName(SearchMode mode) { return mode == SearchMode::Strong ? "Strong" : "Classic"; }

bool parseMoveWord(const Position& position, const char* word, Move& m) {
  char text[16];
  if (std::strlen(word) >= sizeof text) return false;
  std::strcpy(text, word);
  return parseMove(position, text, position.sideToMove, kNoMove, m) > 0;
}

int mateMoves(int score) {
  if (score >= kMate - kMaxPly) return (kMate - score + 1) / 2;
  if (score <= kMaxPly - kMate) return -((kMate + score) / 2);
  return 0;
}

EngineOptions::EngineOptions(Game& game, bool uci, bool threadsGiven, bool hashGiven)
    : game_(game), uci_(uci), defaultThreads_(game.threads.threads()), defaultHashMb_(game.threads.hashMb()) {
  threads_.commandLine = threadsGiven;
  hash_.commandLine = hashGiven;
}

const OptionSpec* EngineOptions::find(const char* name) const {
  for (const OptionSpec& o : kOptionSpecs) {
    if (uci_ ? sameWord(name, o.uciName) : o.xboardName && std::strcmp(name, o.xboardName) == 0) return &o;
  }
  return nullptr;
}

const char* EngineOptions::nameOf(const OptionSpec& o) const { return uci_ ? o.uciName : o.xboardName; }

// The value now, which a listing of the options gives as the default.
int EngineOptions::valueOf(const OptionSpec& option) const {
  switch (option.id) {
    case OptionId::Hash:
      return game_.threads.hashMb();
    case OptionId::Threads:
      return game_.threads.threads();
    case OptionId::Ponder:
      return values.ponder;
    case OptionId::OwnBook:
      return values.ownBook;
    case OptionId::MoveOverhead:
      return values.moveOverheadMs;
    case OptionId::MultiPv:
      return values.multiPv;
    case OptionId::Search:
      return game_.threads.searchMode() == SearchMode::Strong;
    case OptionId::Chess960:
      return values.chess960;
    case OptionId::LimitStrength:
      return game_.strength.limited;
    case OptionId::Elo:
      return game_.strength.elo;
    default:
      return 0;
  }
}

ValueSource EngineOptions::sourceOf(OptionId id) const {
  const Sourced& s = sourced(id);
  return s.option        ? ValueSource::Option
         : s.commandLine ? ValueSource::CommandLine
         : s.frontEnd    ? ValueSource::FrontEnd
                         : ValueSource::Default;
}

// The value of the first source that has one (see ValueSource); the command line's value is the
// default the option was announced with.
void EngineOptions::applySourced(OptionId id) {
  const Sourced& s = sourced(id);
  int announced = id == OptionId::Threads ? defaultThreads_ : defaultHashMb_;
  int v = s.option ? s.option : !s.commandLine && s.frontEnd ? s.frontEnd : announced;
  if (id == OptionId::Threads)
    game_.threads.setThreads(v);
  else
    game_.threads.setHashMb(v);
}

ValueSource EngineOptions::frontEndValue(OptionId id, long long value, int& kept) {
  sourced(id).frontEnd = clamped(kOptionSpecs[static_cast<int>(id)], value);
  applySourced(id);
  kept = id == OptionId::Threads ? game_.threads.threads() : game_.threads.hashMb();
  return sourceOf(id);
}

// A spin's value, clamped to its range with a word to the user; refused when it is no number.
bool EngineOptions::setNumber(const OptionSpec& o, const char* value, char* message, std::size_t size) {
  char* end = nullptr;
  long long v = std::strtoll(value, &end, 10);
  const char* name = nameOf(o);
  if (end == value || *end) {
    std::snprintf(message, size, "Option %s needs a number from %d to %d, not '%.40s'", name, o.min, o.max, value);
    return false;
  }
  int n = clamped(o, v);
  if (n != v)
    std::snprintf(message, size, "Option %s: %lld is out of range %d to %d; set to %d", name, v, o.min, o.max, n);
  switch (o.id) {
    case OptionId::Hash:
    case OptionId::Threads:
      // A value at the default leaves the choice to the command line and the front end.
      sourced(o.id).option = n == (o.id == OptionId::Threads ? defaultThreads_ : defaultHashMb_) ? 0 : n;
      applySourced(o.id);
      break;
    case OptionId::MoveOverhead:
      values.moveOverheadMs = n;
      break;
    case OptionId::MultiPv:
      values.multiPv = n;
      break;
    default:  // Elo
      game_.strength.elo = n;
      break;
  }
  return true;
}

// The strong search's network: a file, <built-in> or <none>; a file that is none leaves it.
bool EngineOptions::setNetwork(const char* value, char* message, std::size_t size) {
  const char* why = nullptr;
  if (game_.loadNetwork(value, why)) return true;
  std::snprintf(message, size, "Cannot use the network file '%.200s': %s; the network stays as it was", value, why);
  return false;
}

bool EngineOptions::set(const OptionSpec& o, const char* value, char* message, std::size_t size) {
  message[0] = 0;
  const char* name = nameOf(o);
  switch (o.type) {
    case OptionType::Spin:
      return setNumber(o, value, message, size);
    case OptionType::Check: {
      int on = checkValue(value);
      if (on < 0) {
        std::snprintf(message, size, "Option %s needs true or false, not '%.40s'", name, value);
        return false;
      }
      if (o.id == OptionId::Ponder) values.ponder = on;
      if (o.id == OptionId::LimitStrength) game_.strength.limited = on;
      if (o.id == OptionId::OwnBook) {
        values.ownBook = on;
        if (!on) game_.book.open = 0;  // a book the game follows now is closed at once
      }
      if (o.id == OptionId::Chess960) values.chess960 = game_.position.chess960 = on;
      return true;
    }
    case OptionType::Combo: {
      SearchMode mode;
      if (!parseSearchMode(value, mode)) {
        std::snprintf(message, size, "Option %s needs Classic or Strong, not '%.40s'", name, value);
        return false;
      }
      game_.threads.setSearchMode(mode);  // from the next search on
      return true;
    }
    case OptionType::File:
      if (o.id == OptionId::EvalFile) return setNetwork(value, message, size);
      // No name (or UCI's <empty>) leaves the book as it is.
      if (!*value || std::strcmp(value, "<empty>") == 0) return true;
      // xboard sends every option back at each start, this one with the file it was told: the
      // book in use (or the default name when there is none) changes nothing and is no error.
      if (std::strcmp(value, game_.book.file()) == 0) return true;
      if (const char* problem = game_.book.nameFile(value)) {
        std::snprintf(message, size, "the book file '%.200s' %s; the book stays as it was", value, problem);
        return false;
      }
      return true;
    case OptionType::Button:
      game_.threads.table().clear();
      return true;
  }
  return true;
}

void EngineOptions::uciLine(const OptionSpec& o, char* out, std::size_t size) const {
  int d = valueOf(o);
  switch (o.type) {
    case OptionType::Spin:
      std::snprintf(out, size, "option name %s type spin default %d min %d max %d", o.uciName, d, o.min, o.max);
      break;
    case OptionType::Check:
      std::snprintf(out, size, "option name %s type check default %s", o.uciName, d ? "true" : "false");
      break;
    case OptionType::Combo:
      std::snprintf(out, size, "option name %s type combo default %s var %s var %s", o.uciName,
                    searchModeName(kModes[d]), searchModeName(kModes[0]), searchModeName(kModes[1]));
      break;
    case OptionType::File:
      std::snprintf(out, size, "option name %s type string default %s", o.uciName,
                    o.id == OptionId::EvalFile ? game_.networkFile() : "<empty>");
      break;
    case OptionType::Button:
      std::snprintf(out, size, "option name %s type button", o.uciName);
      break;
  }
}

void EngineOptions::xboardWords(char* out, std::size_t size) const {
  std::size_t n = 0;
  for (const OptionSpec& o : kOptionSpecs) {
    if (!o.xboardName || n >= size) continue;
    int d = valueOf(o);
    const char* gap = n ? " " : "";
    int w = 0;
    switch (o.type) {
      case OptionType::Spin:
        w = std::snprintf(out + n, size - n, "%soption=\"%s -spin %d %d %d\"", gap, o.xboardName, d, o.min, o.max);
        break;
      case OptionType::Check:
        w = std::snprintf(out + n, size - n, "%soption=\"%s -check %d\"", gap, o.xboardName, d);
        break;
      case OptionType::Combo:
        w = std::snprintf(out + n, size - n, "%soption=\"%s -combo %s%s /// %s%s\"", gap, o.xboardName, d ? "" : "*",
                          searchModeName(kModes[0]), d ? "*" : "", searchModeName(kModes[1]));
        break;
      case OptionType::File:
        w = std::snprintf(out + n, size - n, "%soption=\"%s -file %s\"", gap, o.xboardName,
                          o.id == OptionId::EvalFile ? game_.networkFile() : game_.book.file());
        break;
      case OptionType::Button:
        w = std::snprintf(out + n, size - n, "%soption=\"%s -button\"", gap, o.xboardName);
        break;
    }
    n += w > 0 ? static_cast<std::size_t>(w) : 0;
  }
}

}  // namespace quandrel
