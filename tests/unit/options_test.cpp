// The Threads and Hash an xboard session ends up with, from the command line, the dialog's
// options and xboard's own cores and memory, in the order xboard sends them at each start of
// the engine (it starts the engine afresh for every game and sends every stored option again).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/platform.h"
#include "protocol/cmdline.h"
#include "protocol/xboard.h"
#include "search/hash.h"

using namespace quandrel;

namespace {

Game& optionsGame() {
  static Game g;
  return g;
}

struct StartCase {
  const char* what;
  int launchThreads, launchHashMb;  // the command line's, 0 when not given
  std::vector<const char*> lines;   // what xboard sends after the features
  int threads, hashMb;              // in effect after them
};

TEST(XboardOptions, ThreadsAndHashAcrossRestarts) {
  const StartCase cases[] = {
      {"first start, xboard's Hash Size 64 and 2 cores", 0, 0, {"memory 68", "cores 2"}, 2, 68},
      {"later starts: the dialog's untouched values come first",
       0,
       0,
       {"option Hash=48", "option Threads=1", "memory 68", "cores 2"},
       2,
       68},
      {"the dialog's Hash changed during the game", 0, 0, {"memory 68", "cores 1", "option Hash=16"}, 1, 16},
      {"and at the next start", 0, 0, {"option Hash=16", "option Threads=3", "memory 68", "cores 1"}, 3, 16},
      {"the dialog's Hash set back to its default: xboard's setting again",
       0,
       0,
       {"option Hash=16", "memory 68", "option Hash=48"},
       1,
       68},
      {"the command line against xboard's settings", 4, 256, {"memory 68", "cores 1"}, 4, 256},
      {"and at a later start", 4, 256, {"option Hash=256", "option Threads=4", "memory 68", "cores 1"}, 4, 256},
      {"the dialog against the command line", 4, 256, {"option Hash=32", "option Threads=2", "memory 68"}, 2, 32},
      {"xboard's value out of range is clamped", 0, 0, {"memory 5000", "cores 1000"}, kMaxThreads, kMaxHashMb},
  };
  Game& game = optionsGame();
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh program: the command line's settings, then the session.
    game.threads.setThreads(c.launchThreads ? c.launchThreads : 1);
    game.threads.setHashMb(c.launchHashMb ? c.launchHashMb : kDefaultHashMb);
    LaunchOptions launch;
    launch.threads = c.launchThreads;
    launch.hashMb = c.launchHashMb;
    XboardSession session(game, launch);
    ::testing::internal::CaptureStdout();
    for (const char* text : c.lines) {
      std::string line = std::string(text) + (kWindows ? "" : "\n");
      char buf[256];
      std::snprintf(buf, sizeof buf, "%s", line.c_str());
      EXPECT_EQ(session.parseCommand(buf), kResultDone) << text;
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(game.threads.threads(), c.threads);
    EXPECT_EQ(game.threads.hashMb(), c.hashMb);
  }
  game.threads.setThreads(1);
  game.threads.setHashMb(kDefaultHashMb);
}

}  // namespace
