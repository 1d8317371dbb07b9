// The engine's command line: what each argument list asks for, and the one-line errors.
#include "protocol/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/platform.h"

using namespace quandrel;

namespace {

struct Case {
  std::vector<const char*> args;  // after the program name
  LaunchMode mode;
  bool fixedDepth;
  const char* depth;  // nullptr: none
  const char* fen;
  const char* book;
  int benchDepth;
  const char* error;  // the start of the message, for LaunchMode::Error
};

constexpr LaunchMode Play = LaunchMode::Play, Help = LaunchMode::Help, Version = LaunchMode::Version,
                     Bench = LaunchMode::Bench, Error = LaunchMode::Error;
constexpr const char* kFen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";

const Case kCases[] = {
    {{}, Play, false, nullptr, nullptr, nullptr, kBenchDepth, nullptr},
    // -sd without a depth keeps the depth limit; a depth that is no number is a bad value.
    {{"-sd"}, Play, true, nullptr, nullptr, nullptr, kBenchDepth, nullptr},
    {{"-sd", "6"}, Play, true, "6", nullptr, nullptr, kBenchDepth, nullptr},
    {{"-sd", "x"}, Error, false, nullptr, nullptr, nullptr, kBenchDepth, "-sd: the depth must be a number, not 'x'"},
    {{"-sd", "abc", kFen}, Error, false, nullptr, kFen, nullptr, kBenchDepth, "-sd: the depth must be a number"},
    {{"-sd", "6x"}, Error, false, nullptr, nullptr, nullptr, kBenchDepth, "-sd: the depth must be a number"},
    {{"-sd", "6", kFen}, Play, true, "6", kFen, nullptr, kBenchDepth, nullptr},
    // Words after -sd's group are passed over as always; long options there are still read.
    {{"-sd", "6", "4k3/8/8/8/8/8/4P3/4K3", "w", "-", "-", "0", "1"},
     Play,
     true,
     "6",
     "4k3/8/8/8/8/8/4P3/4K3",
     nullptr,
     kBenchDepth,
     nullptr},
    {{"-sd", "6", kFen, "--book", "b.pgn"}, Play, true, "6", kFen, "b.pgn", kBenchDepth, nullptr},
    {{"-sd", "6", "--book=b.pgn"}, Play, true, "6", nullptr, "b.pgn", kBenchDepth, nullptr},
    {{"-sd", "6", kFen, "--nonsense"}, Error, true, "6", kFen, nullptr, kBenchDepth, "unknown option '--nonsense'"},
    {{"--book", "b.pgn", "-sd", "4"}, Play, true, "4", nullptr, "b.pgn", kBenchDepth, nullptr},
    {{"--book"}, Error, false, nullptr, nullptr, nullptr, kBenchDepth, "--book needs a value (FILE)"},
    {{"--book="}, Error, false, nullptr, nullptr, nullptr, kBenchDepth, "--book needs a file name"},
    {{"--help", "--nonsense"}, Help, false, nullptr, nullptr, nullptr, kBenchDepth, nullptr},
    {{"-h"}, Help, false, nullptr, nullptr, nullptr, kBenchDepth, nullptr},
    {{"--version"}, Version, false, nullptr, nullptr, nullptr, kBenchDepth, nullptr},
    {{"bench"}, Bench, false, nullptr, nullptr, nullptr, kBenchDepth, nullptr},
    {{"bench", "4"}, Bench, false, nullptr, nullptr, nullptr, 4, nullptr},
    {{"bench", "63"}, Bench, false, nullptr, nullptr, nullptr, 63, nullptr},
    {{"bench", "0"}, Error, false, nullptr, nullptr, nullptr, kBenchDepth, "bench: the depth must be a number"},
    {{"bench", "64"}, Error, false, nullptr, nullptr, nullptr, kBenchDepth, "bench: the depth must be a number"},
    {{"bench", "4x"}, Error, false, nullptr, nullptr, nullptr, kBenchDepth, "bench: the depth must be a number"},
    {{"bench", "4", "5"}, Error, false, nullptr, nullptr, nullptr, 4, "unexpected argument '5'"},
    {{"--nonsense"}, Error, false, nullptr, nullptr, nullptr, kBenchDepth, "unknown option '--nonsense'"},
    {{"-x"}, Error, false, nullptr, nullptr, nullptr, kBenchDepth, "unknown option '-x'"},
    {{"play"}, Error, false, nullptr, nullptr, nullptr, kBenchDepth, "unexpected argument 'play'"},
    {{"--bookx", "b.pgn"}, Error, false, nullptr, nullptr, nullptr, kBenchDepth, "unknown option '--bookx'"},
};

std::string show(const char* s) { return s ? s : "(none)"; }

// Parses the arguments as the program's command line after its name; where names them.
LaunchOptions parseArguments(const std::vector<const char*>& args, std::string& where) {
  std::vector<const char*> argv{"quandrel"};
  argv.insert(argv.end(), args.begin(), args.end());
  where = "arguments:";
  for (const char* a : args) where += std::string(" ") + a;
  return parseLaunchOptions(static_cast<int>(argv.size()), argv.data());
}

// Parses each case's arguments: an Error case's message must begin with its error, any other
// case is checked by check(options, case).
template <typename Cases, typename Check>
void checkEachCase(const Cases& cases, Check check) {
  for (const auto& c : cases) {
    std::string where;
    LaunchOptions o = parseArguments(c.args, where);
    SCOPED_TRACE(where);
    EXPECT_EQ(o.mode, c.mode);
    if (c.mode != Error)
      check(o, c);
    else
      EXPECT_EQ(std::string(o.error).rfind(c.error, 0), 0u) << o.error;
  }
}

TEST(CommandLine, EachArgumentListAsksForItsMode) {
  for (const Case& c : kCases) {
    std::string where;
    LaunchOptions o = parseArguments(c.args, where);
    SCOPED_TRACE(where);
    EXPECT_EQ(o.mode, c.mode);
    EXPECT_EQ(o.fixedDepth, c.fixedDepth);
    EXPECT_EQ(show(o.depthText), show(c.depth));
    EXPECT_EQ(show(o.fen), show(c.fen));
    EXPECT_EQ(show(o.bookFile), show(c.book));
    EXPECT_EQ(o.benchDepth, c.benchDepth);
    if (c.error) {
      EXPECT_EQ(std::string(o.error).rfind(c.error, 0), 0u) << o.error;
      EXPECT_EQ(std::string(o.error).find('\n'), std::string::npos);
    }
  }
}

// --threads and --hash, before or after the -sd group, in either spelling; out of range or not
// a number is an error that names the range.
TEST(CommandLine, ThreadsAndHash) {
  struct Case {
    std::vector<const char*> args;
    LaunchMode mode;
    int threads, hashMb;
    const char* depth;
    const char* error;
  };
  const Case cases[] = {
      {{}, Play, 0, 0, nullptr, nullptr},
      {{"--threads", "4", "--hash", "256"}, Play, 4, 256, nullptr, nullptr},
      {{"-sd", "6", "--threads=8", "--hash=1"}, Play, 8, 1, "6", nullptr},
      {{"--hash", "1024", "-sd", "5", kFen, "--threads", "256"}, Play, 256, 1024, "5", nullptr},
      {{"--threads", "2", "bench", "3"}, Bench, 2, 0, nullptr, nullptr},
      {{"--threads", "0"}, Error, 0, 0, nullptr, "--threads: the value must be a number from 1 to 256, not '0'"},
      {{"--threads", "257"}, Error, 0, 0, nullptr, "--threads: the value must be a number from 1 to 256"},
      {{"--threads=2x"}, Error, 0, 0, nullptr, "--threads: the value must be a number from 1 to 256, not '2x'"},
      {{"--hash", "0"}, Error, 0, 0, nullptr, "--hash: the value must be a number from 1 to 1024, not '0'"},
      {{"--hash", "1025"}, Error, 0, 0, nullptr, "--hash: the value must be a number from 1 to 1024"},
      {{"--hash"}, Error, 0, 0, nullptr, "--hash needs a value (MB)"},
  };
  checkEachCase(cases, [](const LaunchOptions& o, const Case& c) {
    EXPECT_EQ(o.threads, c.threads);
    EXPECT_EQ(o.hashMb, c.hashMb);
    EXPECT_EQ(show(o.depthText), show(c.depth));
  });
}

// --elo and --seed: a level in the range and a seed from 1 on, else an error that says so.
TEST(CommandLine, StrengthLevelAndSeed) {
  struct Case {
    std::vector<const char*> args;
    LaunchMode mode;
    int elo;
    unsigned long long seed;
    const char* error;
  };
  const Case cases[] = {
      {{}, Play, 0, 0, nullptr},
      {{"--elo", "1350"}, Play, 1350, 0, nullptr},
      {{"--elo=2000", "--seed", "18446744073709551615"}, Play, 2000, 18446744073709551615ull, nullptr},
      {{"-sd", "4", "--elo", "1700", "--seed=7"}, Play, 1700, 7, nullptr},
      {{"--elo", "1349"}, Error, 0, 0, "--elo: the value must be a number from 1350 to 2000, not '1349'"},
      {{"--elo", "2001"}, Error, 0, 0, "--elo: the value must be a number from 1350 to 2000"},
      {{"--elo", "strong"}, Error, 0, 0, "--elo: the value must be a number"},
      {{"--seed", "0"}, Error, 0, 0, "--seed: the seed must be a number from 1 on, not '0'"},
      {{"--seed", "-3"}, Error, 0, 0, "--seed: the seed must be a number from 1 on"},
      {{"--seed", "3x"}, Error, 0, 0, "--seed: the seed must be a number from 1 on"},
      {{"--seed"}, Error, 0, 0, "--seed needs a value (N)"},
  };
  checkEachCase(cases, [](const LaunchOptions& o, const Case& c) {
    EXPECT_EQ(o.elo, c.elo);
    EXPECT_EQ(o.seed, c.seed);
  });
}

// Any word that begins with -sd is the switch in the Linux builds; the Windows build takes
// only -sd itself and passes a longer word over with its values, as it always did.
TEST(CommandLine, LongerWordsBeginningWithSd) {
  const char* argv[] = {"quandrel", "-sdx", "2", kFen};
  LaunchOptions o = parseLaunchOptions(4, argv);
  EXPECT_EQ(o.mode, LaunchMode::Play);
  EXPECT_EQ(o.fixedDepth, !kWindows);
  EXPECT_EQ(show(o.fen), show(kWindows ? nullptr : kFen));
}

}  // namespace
