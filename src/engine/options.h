// The engine's options, each written once: its names in the two protocols, its type, default
// and range, and what a change does. The UCI session renders them as "option name ..." lines,
// the xboard session as its option feature; both hand the front end's values to one validator
// (set) with one clamping rule. Beside them the parsers the protocols share: the search's name,
// a move word, a mate score.
#pragma once

#include <cstddef>

#include "board/position.h"
#include "board/types.h"
#include "engine/strength.h"
#include "search/hash.h"
#include "search/params.h"
#include "search/think.h"
#include "search/threads.h"

namespace quandrel {

class Game;

enum class OptionType { Spin, Check, Combo, File, Button };

enum class OptionId {
  Hash,
  Threads,
  Ponder,
  OwnBook,
  MoveOverhead,
  ClearHash,
  MultiPv,
  Search,
  BookFile,
  EvalFile,
  Chess960,
  LimitStrength,
  Elo
};

struct OptionSpec {
  OptionId id;
  const char* uciName;
  const char* xboardName;  // nullptr: not offered to xboard (which has commands of its own for it)
  OptionType type;
  int min, max;  // the range of a spin (a check is 0 or 1)
};

inline constexpr int kMaxMoveOverheadMs = 5000;

// The options in the order both protocols list them, each at the index of its id.
inline constexpr const OptionSpec kOptionSpecs[13] = {
    {OptionId::Hash, "Hash", "Hash", OptionType::Spin, kMinHashMb, kMaxHashMb},
    {OptionId::Threads, "Threads", "Threads", OptionType::Spin, 1, kMaxThreads},
    {OptionId::Ponder, "Ponder", nullptr, OptionType::Check, 0, 1},
    {OptionId::OwnBook, "OwnBook", "OwnBook", OptionType::Check, 0, 1},
    {OptionId::MoveOverhead, "Move Overhead", nullptr, OptionType::Spin, 0, kMaxMoveOverheadMs},
    {OptionId::ClearHash, "Clear Hash", nullptr, OptionType::Button, 0, 0},
    {OptionId::MultiPv, "MultiPV", "MultiPV", OptionType::Spin, 1, kMaxMultiPv},
    {OptionId::Search, "Search", "Search", OptionType::Combo, 0, 1},
    {OptionId::BookFile, "Book File", "Book File", OptionType::File, 0, 0},
    {OptionId::EvalFile, "EvalFile", "Eval File", OptionType::File, 0, 0},
    {OptionId::Chess960, "UCI_Chess960", nullptr, OptionType::Check, 0, 1},
    {OptionId::LimitStrength, "UCI_LimitStrength", "Limit Strength", OptionType::Check, 0, 1},
    {OptionId::Elo, "UCI_Elo", "Elo", OptionType::Spin, kMinElo, kMaxElo},
};

constexpr bool specsInIdOrder() {
  for (int i = 0; i < 13; i++)
    if (static_cast<int>(kOptionSpecs[i].id) != i) return false;
  return true;
}
static_assert(specsInIdOrder(), "kOptionSpecs[i].id must be i");

// The settings of the options that belong to no other object of the game.
struct PlayOptions {
  bool ownBook = true;
  bool ponder = false;  // UCI: the front end may send go ponder; nothing changes here
  int moveOverheadMs = 20;
  int multiPv = 1;        // the best lines each iteration reports
  bool chess960 = false;  // UCI_Chess960: castling written and read as the king taking its rook
};

// "Classic" or "Strong" in any case; false for another word.
bool parseSearchMode(const char* text, SearchMode& mode);
const char* searchModeName(SearchMode mode);

// A move word (coordinates or SAN, as parseMove reads them) that is a legal move of the side to
// move in the position; false for any other word.
bool parseMoveWord(const Position& position, const char* word, Move& m);

// A score as moves to mate: N > 0 when the side that scores mates in N, -N when it is mated in
// N, 0 when the score is no mate.
int mateMoves(int score);

// Threads and Hash each take their value from the first of: the option, when its value differs
// from the default the option was announced with (the user changed it in the front end's
// dialog); the command line (--threads, --hash); the front end's own setting (xboard's cores
// and memory); the built-in default. So the order in which they come does not matter, and a
// front end that sends every stored option again at each start (xboard) keeps its own Hash
// Size and Cores working as long as the dialog's values stay at their defaults.
enum class ValueSource { Default, FrontEnd, CommandLine, Option };

// The options of one session on a game: the values of the options (PlayOptions), the sources of
// Threads and Hash and the defaults those two were first announced with.
class EngineOptions {
 public:
  // The game as the command line left it, for UCI or for xboard; threadsGiven and hashGiven
  // say whether the command line set those two.
  EngineOptions(Game& game, bool uci, bool threadsGiven, bool hashGiven);

  // The option of that name (UCI: in any case; xboard: exactly), or nullptr.
  const OptionSpec* find(const char* name) const;
  // Its name in the session's protocol.
  const char* nameOf(const OptionSpec& option) const;

  // Sets the option from the front end's value text. A number out of range is clamped, a value
  // that does not fit the option is refused (the setting stays); either way message receives
  // the line to tell the user (empty otherwise). False when refused.
  bool set(const OptionSpec& option, const char* value, char* message, std::size_t size);

  // xboard's cores (Threads) or memory (Hash). Returns where the value now in effect came from;
  // kept receives it.
  ValueSource frontEndValue(OptionId id, long long value, int& kept);

  // One "option name ..." line of UCI, without line end (size 256 is plenty), and the
  // option="..." words of the xboard feature, separated by spaces; both give each option's
  // value now as its default.
  void uciLine(const OptionSpec& option, char* out, std::size_t size) const;
  void xboardWords(char* out, std::size_t size) const;

  PlayOptions values;

 private:
  struct Sourced {
    int option = 0, frontEnd = 0;  // 0: none
    bool commandLine = false;
  };
  Sourced& sourced(OptionId id) { return id == OptionId::Threads ? threads_ : hash_; }
  const Sourced& sourced(OptionId id) const { return id == OptionId::Threads ? threads_ : hash_; }
  int valueOf(const OptionSpec& option) const;
  void applySourced(OptionId id);
  ValueSource sourceOf(OptionId id) const;
  bool setNumber(const OptionSpec& option, const char* value, char* message, std::size_t size);
  bool setNetwork(const char* value, char* message, std::size_t size);

  Game& game_;
  bool uci_;
  Sourced threads_, hash_;
  // Threads and Hash as the session began (the command line's or the built-in ones): the
  // defaults the first listing of the options gives.
  int defaultThreads_, defaultHashMb_;
};

}  // namespace quandrel
