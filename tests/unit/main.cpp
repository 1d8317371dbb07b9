// Test entry: the engine's tables are built once for the whole run.
#include <gtest/gtest.h>

#include "protocol/init.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  quandrel::initEngine();
  return RUN_ALL_TESTS();
}
