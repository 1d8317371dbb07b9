// The xboard command interpreter: result codes and the settings and modes each command changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "board/platform.h"
#include "board/position.h"
#include "protocol/cmdline.h"
#include "protocol/xboard.h"
#include "shared_game.h"

using namespace quandrel;

namespace {

// The command tests' own game, made once (its hash tables are large) and set up anew by every test.
Game& commandGame() {
  static Game g;
  return g;
}

// What the commands may change: the game's clock, side and book, the session's modes.
struct State {
  ClockSettings clock;
  int engineSide, bookOpen, ponderEnabled, pondering;
  Move ponderMove;
  int analyzeMode, showThinking;

  static State of(const XboardSession& s) {
    return {s.game.clock, s.game.engineSide, s.game.book.open, s.ponderEnabled,
            s.pondering,  s.ponderMove,      s.analyzeMode,    s.showThinking};
  }
  bool operator==(const State&) const = default;
};

class Command : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<XboardSession>(game, LaunchOptions());
    ASSERT_TRUE(game.setUp(sfen));
    // Known values that every command below moves away from.
    game.engineSide = 1;
    game.clock = ClockSettings();
    game.clock.maxDepth = 32;
    game.clock.timeLeft = 30000;
  }

  // Runs the line as the front end sends it: with its line end in the Linux builds.
  int run(const char* text) {
    std::string line = text;
    if (!kWindows) line += "\n";
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s", line.c_str());
    return session->parseCommand(buf);
  }

  // The result of the line and what it wrote to standard output.
  std::pair<int, std::string> runCaptured(const char* text) {
    ::testing::internal::CaptureStdout();
    int r = run(text);
    std::fflush(stdout);
    return {r, ::testing::internal::GetCapturedStdout()};
  }

  State state() const { return State::of(*session); }

  Game& game = commandGame();
  std::unique_ptr<XboardSession> session;
};

struct ResultCase {
  const char* line;
  int result;
};

TEST_F(Command, ResultCodes) {
  const ResultCase cases[] = {
      {"quit", kResultQuit},   {"new", kResultNew},   {"newgame", kResultNew},   {"remove", kResultTakeBack},
      {"force", kResultDone},  {"hard", kResultDone}, {"easy", kResultDone},     {"post", kResultDone},
      {"nopost", kResultDone}, {"sd 5", kResultDone}, {"time 100", kResultDone}, {"level 40 5 0", kResultDone},
      {"ping 1", kResultDone}, {"e2e4", kResultNone}, {"?", kResultNone},        {"", kResultNone},
      {"Quit", kResultNone},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    EXPECT_EQ(run(c.line), c.result);
  }
}

// Commands the engine accepts and ignores: no change, no output.
TEST_F(Command, IgnoredCommandsChangeNothing) {
  const char* lines[] = {"result 1-0 {White mates}",
                         "otim 6000",
                         "draw",
                         "stop",
                         "bk",
                         "hint",
                         "computer",
                         "protover 2",
                         "accepted setboard",
                         "random",
                         "rating 2100 2000",
                         "name Someone"};
  State before = state();
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    auto [r, out] = runCaptured(line);
    EXPECT_EQ(r, kResultDone);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(state() == before);
  }
}

TEST_F(Command, FeatureLine) {
  auto [r, out] = runCaptured("xboard");
  EXPECT_EQ(r, kResultDone);
  // Every feature comes before done=1, which ends the line the front ends know.
  const std::string options =
      "feature option=\"Hash -spin 48 1 1024\" option=\"Threads -spin 1 1 256\" option=\"OwnBook -check 1\" "
      "option=\"MultiPV -spin 1 1 64\" option=\"Search -combo *Classic /// Strong\" option=\"Book File -file "
      "quabook.pgn\" option=\"Eval File -file <built-in>\" option=\"Limit Strength -check 0\" option=\"Elo -spin 1600 "
      "1350 2000\" "
      "variants=\"normal,fischerandom\" smp=1 memory=1";
  if (kWindows)
    EXPECT_EQ(out, "feature done=0\nfeature ping=1\n" + options +
                       "\nfeature setboard=1 myname=\"Quandrel 5.2.9 Vexa\" colors=0 analyze=0 done=1\n");
  else
    EXPECT_EQ(out, "feature done=0\nfeature ping=1\n" + options +
                       " exclude=1\nfeature setboard=1 myname=\"Quandrel 5.2.9 QZ\" colors=0 analyze=1 reuse=0 "
                       "setboard=1 done=1\n");
}

// ping N is answered with pong N (the number as sent), and nothing else changes.
TEST_F(Command, PingIsAnsweredWithItsNumber) {
  const struct {
    const char* line;
    const char* out;
  } cases[] = {{"ping 1", "pong 1\n"}, {"ping 4711", "pong 4711\n"}, {"ping 2\n", "pong 2\n"}, {"ping", "pong\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    State before = state();
    auto [r, out] = runCaptured(c.line);
    EXPECT_EQ(r, kResultDone);
    EXPECT_EQ(out, c.out);
    EXPECT_TRUE(state() == before);
  }
}

struct NumberCase {
  const char* line;
  int* variable;
  int expected;
};

// Numbers are read from a fixed offset; a field that holds no number leaves its variable.
TEST_F(Command, NumericArguments) {
  const NumberCase cases[] = {
      {"sd 7", &game.clock.maxDepth, 7},
      {"sd 7", &game.clock.depthSetByCommand, 7},
      {"sd x", &game.clock.maxDepth, 32},
      {"sd 12abc", &game.clock.maxDepth, 12},
      {"time 12345", &game.clock.timeLeft, 12345},
      {"time", &game.clock.timeLeft, 30000},
      {"time -", &game.clock.timeLeft, 30000},
      {"level 40 5 0", &game.clock.movesPerSession, 40},
      {"level 40 5 0", &game.clock.incrementMs, 0},
      {"level 0 2 12", &game.clock.movesPerSession, 0},
      {"level 0 2 12", &game.clock.incrementMs, 12000},
      {"level 30 10 3", &game.clock.movesPerSession, 30},
      {"level 30 10 3", &game.clock.incrementMs, 3000},
      // The base as minutes:seconds (xboard's -tc 0:20 -inc 1), in every build.
      {"level 0 0:20 1", &game.clock.incrementMs, 1000},
      {"level 40 5:30 2", &game.clock.movesPerSession, 40},
      {"level 40 5:30 2", &game.clock.incrementMs, 2000},
      {"level 0 1:00 0", &game.clock.incrementMs, 0},
      // A fractional increment, as xboard sends for -inc 0.1, in milliseconds.
      {"level 0 0:10 0.1", &game.clock.incrementMs, 100},
      {"level 40 5 1.5", &game.clock.incrementMs, 1500},
      {"level 0 1 .25", &game.clock.incrementMs, 250},
      {"level 0 1 0.0625", &game.clock.incrementMs, 62},
      {"level 0 1 x", &game.clock.incrementMs, 0},
      {"level 0 1 .", &game.clock.incrementMs, 0},
      {"level 0 1 99999999999", &game.clock.incrementMs, 2147483647},
      {"level 2147483647 0 0", &game.clock.movesPerSession, 2147483647},
      {"st 30", &game.clock.secondsPerMove, 30},
      {"st 1", &game.clock.secondsPerMove, 1},
      {"st", &game.clock.secondsPerMove, 0},
      {"st x", &game.clock.secondsPerMove, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    EXPECT_EQ(run(c.line), kResultDone);
    EXPECT_EQ(*c.variable, c.expected);
  }
}

// A missing field keeps its setting; level and st replace each other.
TEST_F(Command, LevelAndFixedTimePerMove) {
  game.clock.incrementMs = 9000;
  EXPECT_EQ(run("level 40"), kResultDone);
  EXPECT_EQ(game.clock.movesPerSession, 40);
  EXPECT_EQ(game.clock.incrementMs, 9000);
  EXPECT_EQ(run("st 10"), kResultDone);
  EXPECT_EQ(game.clock.secondsPerMove, 10);
  EXPECT_EQ(game.clock.movesPerSession, 40);
  EXPECT_EQ(run("level 0 0:20 1"), kResultDone);
  EXPECT_EQ(game.clock.secondsPerMove, 0);
  EXPECT_EQ(game.clock.movesPerSession, 0);
  EXPECT_EQ(game.clock.incrementMs, 1000);
}

// The clock the strong search plans from: the level's increment with its fraction, the moves
// to the control, and no clock at all under a fixed time per move.
TEST_F(Command, ClockOfTheStrongPlan) {
  struct Case {
    const char* level;
    std::int64_t timeLeft, increment;
    int movesToGo;
  };
  for (Case c : {Case{"level 0 0:10 0.1", 12340, 100, 0}, Case{"level 40 5 1.5", 12340, 1500, 40},
                 Case{"level 0 2 12", 12340, 12000, 0}, Case{"st 2", -1, 0, 0}}) {
    SCOPED_TRACE(c.level);
    SetUp();
    EXPECT_EQ(run(c.level), kResultDone);
    EXPECT_EQ(run("time 1234"), kResultDone);
    GameClock g = session->moveClock(game.clock.timeLeft);
    EXPECT_EQ(g.timeLeft, c.timeLeft);
    EXPECT_EQ(g.increment, c.increment);
    EXPECT_EQ(g.movesToGo, c.movesToGo);
  }
}

TEST_F(Command, PlayingSideAndSwitches) {
  EXPECT_EQ(run("force"), kResultDone);
  EXPECT_EQ(game.engineSide, -1);
  EXPECT_EQ(run("go"), kResultDone);
  EXPECT_EQ(game.engineSide, game.position.sideToMove);
  // While pondering the predicted reply is on the board: go takes the side really to move.
  session->pondering = 1;
  EXPECT_EQ(run("go"), kResultDone);
  EXPECT_EQ(game.engineSide, game.position.sideToMove ^ 1);
  session->pondering = 0;
  EXPECT_EQ(run("hard"), kResultDone);
  EXPECT_EQ(session->ponderEnabled, 1);
  EXPECT_EQ(run("easy"), kResultDone);
  EXPECT_EQ(session->ponderEnabled, 0);
  EXPECT_EQ(run("nopost"), kResultDone);
  EXPECT_EQ(session->showThinking, 0);
  EXPECT_EQ(run("post"), kResultDone);
  EXPECT_EQ(session->showThinking, 1);
}

// analyze analyses the position on the board, to depth 86 unless sd gave a depth, and plays
// for neither side, also after exit, which leaves the mode.
TEST_F(Command, AnalysisMode) {
  if (kWindows) GTEST_SKIP() << "the Windows build has no analysis mode";
  EXPECT_EQ(run("analyze"), kResultDone);
  EXPECT_EQ(session->analyzeMode, 1);
  EXPECT_EQ(session->analysisDone, 0);
  EXPECT_EQ(game.clock.maxDepth, 86);
  EXPECT_EQ(game.engineSide, -1);
  EXPECT_EQ(run("exit"), kResultDone);
  EXPECT_EQ(session->analyzeMode, 0);
  EXPECT_EQ(game.engineSide, -1);

  SetUp();
  EXPECT_EQ(run("sd 7"), kResultDone);
  EXPECT_EQ(run("analyze"), kResultDone);
  EXPECT_EQ(game.clock.maxDepth, 7);
  EXPECT_EQ(run("exit"), kResultDone);
}

// In analysis mode "." writes the status line and new sets up the start position without
// leaving the mode; outside it "." writes nothing.
TEST_F(Command, AnalysisCommands) {
  if (kWindows) GTEST_SKIP() << "the Windows build has no analysis mode";
  EXPECT_EQ(runCaptured(".").second, "");
  session->analyzeMode = 1;
  auto [r, out] = runCaptured(".");
  EXPECT_EQ(r, kResultDone);
  EXPECT_TRUE(out.starts_with("stat01: ") && out.ends_with("\n")) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 5) << out;  // five numbers, no move named

  HashKey startKey = game.position.keyFor(WHITE);
  ASSERT_TRUE(game.setUp("4k3/8/8/8/8/8/8/4K2R b K - 3 40"));
  session->analysisDone = 1;
  EXPECT_EQ(run("new"), kResultDone);
  EXPECT_EQ(session->analyzeMode, 1);
  EXPECT_EQ(session->analysisDone, 0);
  EXPECT_EQ(game.position.sideToMove, WHITE);
  EXPECT_EQ(game.position.gamePly, 0);
  EXPECT_EQ(game.position.fiftyMoveCount, 0);
  // The keys are those of before: the start position has the key it had, in the record too.
  EXPECT_EQ(game.position.keyFor(WHITE), startKey);
  EXPECT_EQ(game.position.keyHistory[0], startKey);
}

// setboard takes a usable position and keeps the old one otherwise, with a message.
TEST_F(Command, Setboard) {
  auto [r, out] = runCaptured("setboard 4k3/8/8/8/8/8/8/R3K3 b - - 7 30");
  EXPECT_EQ(r, kResultDone);
  EXPECT_EQ(out, "");
  EXPECT_EQ(game.position.sideToMove, BLACK);
  EXPECT_EQ(game.position.fiftyMoveCount, 7);
  EXPECT_EQ(game.position.gamePly, 59);
  EXPECT_EQ(game.book.open, 0);
  auto [r2, out2] = runCaptured("setboard 8/8/8/8/8/8/8/7R w - - 0 1");
  EXPECT_EQ(r2, kResultDone);
  EXPECT_EQ(out2, "tellusererror Illegal position\n");
  EXPECT_EQ(game.position.sideToMove, BLACK);
  EXPECT_EQ(game.position.fiftyMoveCount, 7);
  EXPECT_EQ(game.position.gamePly, 59);
}

}  // namespace

namespace {

// Every session holds its own modes and options: what one is told changes nothing in another.
TEST_F(Command, SessionsKeepTheirOwnModesAndOptions) {
  XboardSession other(game, LaunchOptions());
  State otherBefore = State::of(other);
  for (const char* line : {"hard", "nopost", "option MultiPV=3", "option OwnBook=0"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(run(line), kResultDone);
  }
  EXPECT_EQ(session->ponderEnabled, 1);
  EXPECT_EQ(session->showThinking, 0);
  EXPECT_EQ(other.ponderEnabled, otherBefore.ponderEnabled);
  EXPECT_EQ(other.showThinking, otherBefore.showThinking);
  // The feature line names each session's own values.
  char xboard[] = "xboard\n";
  ::testing::internal::CaptureStdout();
  other.parseCommand(xboard);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("option=\"MultiPV -spin 1 1 "), std::string::npos) << out;
  EXPECT_NE(out.find("option=\"OwnBook -check 1\""), std::string::npos) << out;
  std::string mine = runCaptured("xboard").second;
  EXPECT_NE(mine.find("option=\"MultiPV -spin 3 1 "), std::string::npos) << mine;
  EXPECT_NE(mine.find("option=\"OwnBook -check 0\""), std::string::npos) << mine;
}

}  // namespace
