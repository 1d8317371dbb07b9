// Test entry: the engine's tables are built once for the whole run.
#include <gtest/gtest.h>

#include "protocol/init.h"
#include "protocol/notation.h"
#include "shared_game.h"

quandrel::Game quandrel::game;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  quandrel::initEngine();
  // As the program's start sets up its game: moves that cannot be played are named as xboard names them.
  quandrel::game.reportUnplayableMove = quandrel::printUnplayableMove;
  return RUN_ALL_TESTS();
}
