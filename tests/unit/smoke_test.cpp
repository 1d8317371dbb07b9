/*
 * Checks perft move counts from one parsed position against fixed totals.
 */
#include <gtest/gtest.h>

#include "board/perft.h"
#include "board/position.h"
#include "protocol/fen.h"

using namespace quandrel;

TEST(Smoke, StartPositionPerft) {
  ASSERT_TRUE(_parse_fen(sfen));
  // Sixteen pawn moves plus four knight moves.
  EXPECT_EQ(perft(1, onmove), 20u);
  EXPECT_EQ(perft(3, onmove), 8902u);
}
