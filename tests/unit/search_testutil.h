// Helpers shared by the search, ordering, hash, draw and quiescence tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "../common/move_lists.h"
#include "protocol/input.h"
#include "search/search.h"

namespace quandrel {

using testutil::plyList;

// The legal move of the side to move from and to the squares of a coordinate text (e2e4).
inline Move findMove(const char* text) {
  int side = game.sideToMove;
  game.generateMoves(game.checkersOf(side), side, plyList(0));
  int from = (text[0] - 'a') + 8 * (text[1] - '1');
  int to = (text[2] - 'a') + 8 * (text[3] - '1');
  for (int i = 0; i < plyList(0).size; i++)
    if ((plyList(0).moves[i]).from() == from && (plyList(0).moves[i]).to() == to) return plyList(0).moves[i];
  ADD_FAILURE() << "no move " << text;
  return kNoMove;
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
