// Program entry: the command line, start-up, and the protocol's main loop.
#pragma once

namespace quandrel {

struct LaunchOptions;
class Game;

int engineMain(int argc, char** argv);
// The part of the program's start after the tables are built: a new game (with the book) and
// the command line's fixed depth and position, and the xboard texts for moves that cannot be
// played. In-process drivers (the fuzzers) start here.
void openSession(Game& game, const LaunchOptions& options);

}  // namespace quandrel
