/*
 * Turns the command line into one LaunchOptions by matching each word against a single table of
 * entries. The parse loop gathers an entry's value according to its arity, then the entry's apply
 * function checks and stores it. A failure travels as a false return, with the message and the
 * Error mode already written into the same struct, and parsing stops there. The usage text is
 * printed from the same table. File names, the depth text and the FEN are kept as pointers into
 * argv, so argv must outlive the options.
 */
#include "protocol/cmdline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/platform.h"
#include "engine/options.h"
#include "engine/strength.h"
#include "search/hash.h"
#include "search/threads.h"

namespace quandrel {

namespace {

// How an entry takes its values: none, exactly one (also written --name=VALUE), the -sd
// group (up to two words, depth and FEN, neither of which begins with "--"), or one
// optional number after a command word.
enum class Arity { None, One, FixedDepth, CommandNumber };

struct OptionEntry {
  const char* name;
  const char* alias;  // or nullptr
  Arity arity;
  // Null for an entry without a value; otherwise shown in the usage text and, for Arity::One, in
  // the missing-value error.
  const char* valueName;
  const char* help;
  // Stores the value; false (with the error written) when the value is unusable.
  bool (*apply)(LaunchOptions& o, const char* word, const char* value);
};

// Returns false so that an apply function can report and leave in one statement. The format may
// use one or two %s; an unused b is ignored. A message longer than the buffer is cut, still
// terminated.
bool fail(LaunchOptions& o, const char* format, const char* a, const char* b = "") {
  std::snprintf(o.error, sizeof o.error, format, a, b);
  o.mode = LaunchMode::Error;
  return false;
}

bool startsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

bool applyHelp(LaunchOptions& o, const char*, const char*) {
  o.mode = LaunchMode::Help;
  return true;
}

bool applyVersion(LaunchOptions& o, const char*, const char*) {
  o.mode = LaunchMode::Version;
  return true;
}

bool applyBook(LaunchOptions& o, const char*, const char* value) {
  // An empty value arrives from "--book=" or from an empty argument; the parse loop passes both
  // on.
  if (!*value) return fail(o, "%s needs a file name", "--book");
  o.bookFile = value;
  return true;
}

bool applyEvalFile(LaunchOptions& o, const char*, const char* value) {
  if (!*value) return fail(o, "%s needs a file name", "--eval-file");
  o.evalFile = value;
  return true;
}

bool applyFixedDepth(LaunchOptions& o, const char* word, const char* value) {
  // The Windows build takes only -sd itself; a longer word there is passed over, with its values.
  if (kWindows && std::strcmp(word, "-sd") != 0) {
    // The parse loop stores the FEN before it calls this function, so passing the word over means
    // taking the FEN back as well.
    o.fen = nullptr;
    return true;
  }
  // Null when -sd ends the line or a "--" word follows it; the fixed depth is then switched on
  // without a depth text.
  if (value) {
    char* end = nullptr;
    std::strtol(value, &end, 10);
    // No digits at all leave end at value, and trailing characters as in "8x" leave *end nonzero.
    // The number is dropped because the text itself is what gets stored.
    if (end == value || *end) return fail(o, "%s: the depth must be a number, not '%s'", word, value);
  }
  o.fixedDepth = true;
  o.depthText = value;
  return true;
}

bool applyBench(LaunchOptions& o, const char* word, const char* value) {
  // Set before the depth is checked, since a bare bench is complete; a bad depth replaces it with
  // Error through fail.
  o.mode = LaunchMode::Bench;
  if (!value) return true;
  char* end = nullptr;
  long depth = std::strtol(value, &end, 10);
  if (end == value || *end || depth < 1 || depth > kMaxBenchDepth)
    return fail(o, "%s: the depth must be a number from 1 to 63, not '%s'", word, value);
  o.benchDepth = static_cast<int>(depth);
  return true;
}

// A whole number from low to high, or the error.
bool readCount(LaunchOptions& o, const char* word, const char* value, int low, int high, int& out) {
  char* end = nullptr;
  long n = std::strtol(value, &end, 10);
  // The range is tested while n is still a long, so the cast below cannot change the number.
  if (end == value || *end || n < low || n > high) {
    // Written out here because fail takes only strings, and this message carries the two limits as
    // integers.
    std::snprintf(o.error, sizeof o.error, "%s: the value must be a number from %d to %d, not '%s'", word, low, high,
                  value);
    o.mode = LaunchMode::Error;
    return false;
  }
  // Reached only by an accepted number, so a refused one leaves the field at its earlier value.
  out = static_cast<int>(n);
  return true;
}

bool applyThreads(LaunchOptions& o, const char*, const char* value) {
  return readCount(o, "--threads", value, 1, kMaxThreads, o.threads);
}

bool applyHash(LaunchOptions& o, const char*, const char* value) {
  return readCount(o, "--hash", value, kMinHashMb, kMaxHashMb, o.hashMb);
}

bool applySearch(LaunchOptions& o, const char*, const char* value) {
  if (!parseSearchMode(value, o.search))
    return fail(o, "--search: the search must be classic or strong, not '%s'", value);
  return true;
}

bool applyElo(LaunchOptions& o, const char*, const char* value) {
  return readCount(o, "--elo", value, kMinElo, kMaxElo, o.elo);
}

bool applySeed(LaunchOptions& o, const char*, const char* value) {
  char* end = nullptr;
  unsigned long long n = std::strtoull(value, &end, 10);
  // strtoull accepts a minus sign and wraps, turning "-1" into the largest value, hence the test
  // of the first character. Zero is refused because in LaunchOptions it stands for the clock.
  if (end == value || *end || *value == '-' || n == 0)
    return fail(o, "--seed: the seed must be a number from 1 on, not '%s'", value);
  o.seed = n;
  return true;
}

// Searched in order, first match wins. Second lines of help are indented by 18 spaces: the two
// leading spaces, the 15-wide column and the space that printUsage puts before the help.
constexpr OptionEntry kOptions[] = {
    {"--book", nullptr, Arity::One, "FILE",
     "read the opening book from FILE (else quabook.pgn from the\n"
     "                  working directory or the installed data folder)",
     applyBook},
    {"--threads", nullptr, Arity::One, "N", "search with N threads (1 unless given)", applyThreads},
    {"--hash", nullptr, Arity::One, "MB", "hash tables of MB megabytes (48 unless given)", applyHash},
    {"--search", nullptr, Arity::One, "MODE",
     kBuildSearchMode == SearchMode::Strong ? "classic or strong (the default of this build): the search\n"
                                              "                  the engine plays and benches with"
                                            : "classic (the default) or strong: the search the engine\n"
                                              "                  plays and benches with",
     applySearch},
    {"--eval-file", nullptr, Arity::One, "FILE",
     "the strong search's network from FILE (else the built-in\n"
     "                  one)",
     applyEvalFile},
    {"--elo", nullptr, Arity::One, "N",
     "play at about N Elo (1350 to 2000): a shorter search that\n"
     "                  now and then chooses a weaker move",
     applyElo},
    {"--seed", nullptr, Arity::One, "N",
     "the seed of those choices (else the clock), for games\n"
     "                  that repeat",
     applySeed},
    {"-sd", nullptr, Arity::FixedDepth, "DEPTH [FEN]",
     "search every move to DEPTH without a time limit; with a\n"
     "                  FEN, set up that position and wait for go",
     applyFixedDepth},
    {"bench", nullptr, Arity::CommandNumber, "[DEPTH]",
     "search the benchmark positions (to depth 8 unless given),\n"
     "                  print the node count and the speed, and exit",
     applyBench},
    {"--help", "-h", Arity::None, nullptr, "print this text and exit", applyHelp},
    {"--version", nullptr, Arity::None, nullptr, "print the engine's name and version and exit", applyVersion},
};

// The entry the word names, and for "--name=VALUE" where the value starts.
const OptionEntry* findOption(const char* word, const char*& inlineValue) {
  inlineValue = nullptr;
  for (const OptionEntry& option : kOptions) {
    if (!std::strcmp(word, option.name) || (option.alias && !std::strcmp(word, option.alias))) return &option;
    std::size_t n = std::strlen(option.name);
    // For "--hash=64", n is 6, word[6] is '=' and the value starts at "64". Entries of other
    // arities have no such form, so "--help=x" is unknown.
    if (option.arity == Arity::One && !std::strncmp(word, option.name, n) && word[n] == '=') {
      inlineValue = word + n + 1;
      return &option;
    }
    // Any word that begins with -sd is the switch, as it always was.
    if (option.arity == Arity::FixedDepth && startsWith(word, option.name)) return &option;
  }
  return nullptr;
}

}  // namespace

// A repeated option overwrites the earlier value, and the first error ends the parse, even if
// --help comes later.
LaunchOptions parseLaunchOptions(int argc, const char* const* argv) {
  LaunchOptions o;
  bool afterFixedDepth = false;
  for (int i = 1; i < argc; i++) {
    const char* word = argv[i];
    // Words after the -sd group are passed over, as they always were, except long options.
    if (afterFixedDepth && !startsWith(word, "--")) continue;
    const char* value = nullptr;
    const OptionEntry* option = findOption(word, value);
    if (!option) {
      if (word[0] == '-')
        fail(o, "unknown option '%s' (quandrel --help lists the options)", word);
      else
        fail(o, "unexpected argument '%s' (quandrel --help lists the options)", word);
      return o;
    }
    switch (option->arity) {
      case Arity::None:
        break;
      case Arity::One:
        if (!value) {
          if (i + 1 >= argc) {
            fail(o, "%s needs a value (%s)", word, option->valueName);
            return o;
          }
          // The next word is taken whatever it looks like, so "--book --hash" names a file called
          // "--hash".
          value = argv[++i];
        }
        break;
      case Arity::FixedDepth:
        // Only "--" ends the group, so a word with a single dash still counts as a value. With
        // "-sd 12 --hash 64" the depth is "12", the FEN stays null and --hash is read next. The
        // FEN has to be one argument.
        if (i + 1 < argc && !startsWith(argv[i + 1], "--")) {
          value = argv[++i];
          if (i + 1 < argc && !startsWith(argv[i + 1], "--")) o.fen = argv[++i];
        }
        afterFixedDepth = true;
        break;
      case Arity::CommandNumber:
        // Any word without a leading dash is taken as the depth, so "bench fast" is reported as a
        // bad depth, not as an unexpected argument.
        if (i + 1 < argc && argv[i + 1][0] != '-') value = argv[++i];
        break;
    }
    if (!option->apply(o, word, value)) return o;
    // Help and version ignore whatever follows. Bench is not listed here, so "bench 10 --threads
    // 4" still reads the thread count.
    if (o.mode == LaunchMode::Help || o.mode == LaunchMode::Version) return o;
  }
  return o;
}

void printUsage() {
  std::printf(
      "Usage: quandrel [--search MODE] [--elo N] [--seed N] [--book FILE]\n"
      "                [--threads N] [--hash MB] [-sd DEPTH [FEN]]\n"
      "       quandrel [--search MODE] [--threads N] [--hash MB] bench [DEPTH]\n"
      "A chess engine for xboard/WinBoard and UCI front ends: it reads the xboard\n"
      "protocol, or UCI when the first line is \"uci\", on standard input and answers on\n"
      "standard output (man quandrel lists the commands and options of both).\n"
      "For the strongest play choose the strong search: --search strong, in xboard's\n"
      "engine list the line that ends in \"--search strong\", in a UCI front end the\n"
      "option Search set to Strong.\n\n");
  for (const OptionEntry& option : kOptions) {
    char head[64];
    // Builds the left column, such as "--help, -h" or "--threads N"; absent parts become empty
    // strings because %s must not be given a null pointer.
    std::snprintf(head, sizeof head, "%s%s%s%s%s", option.name, option.alias ? ", " : "",
                  option.alias ? option.alias : "", option.valueName ? " " : "",
                  option.valueName ? option.valueName : "");
    std::printf("  %-15s %s\n", head, option.help);
  }
}

}  // namespace quandrel
