// Helpers shared by the search, ordering, hash, draw and quiescence tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "board/movegen.h"
#include "protocol/input.h"
#include "search/search.h"

namespace quandrel {

// The legal move of the side to move from and to the squares of a coordinate text (e2e4).
inline Move findMove(const char* text) {
  int side = onmove;
  generateMoves(checkersOf(side), side, 0);
  int from = (text[0] - 'a') + 8 * (text[1] - '1');
  int to = (text[2] - 'a') + 8 * (text[3] - '1');
  for (int i = 0; i < movenum[0]; i++)
    if (FROM(movelist[0][i]) == from && TO(movelist[0][i]) == to) return movelist[0][i];
  ADD_FAILURE() << "no move " << text;
  return 0;
}

// Search state of a driver iteration without a clock or input.
inline void prepareSearch() {
  searchReadsInput = false;
  sabort = 0;
  noabort = 0;
  nodes = qnodes = 0;
  starttime = currentTimeMs();
  searchtime = maxtime = INT64_MAX / 4;
  iteration = 1;
}

}  // namespace quandrel
