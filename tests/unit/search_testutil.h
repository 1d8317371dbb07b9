// Helpers shared by the search, ordering, hash, draw and quiescence tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "../common/move_lists.h"
#include "protocol/input.h"
#include "search/search.h"
#include "search_internals.h"
#include "shared_game.h"

namespace quandrel {

using testutil::plyList;

// The legal move of the side to move from and to the squares of a coordinate text (e2e4).
inline Move findMove(const char* text) {
  int side = game.position.sideToMove;
  game.position.generateMoves(game.position.checkersOf(side), side, plyList(0));
  int from = (text[0] - 'a') + 8 * (text[1] - '1');
  int to = (text[2] - 'a') + 8 * (text[3] - '1');
  for (int i = 0; i < plyList(0).size; i++)
    if ((plyList(0).moves[i]).from() == from && (plyList(0).moves[i]).to() == to) return plyList(0).moves[i];
  ADD_FAILURE() << "no move " << text;
  return kNoMove;
}

// The engine's main search worker searches a copy of the game's position: these run it on the
// game's position as it stands and leave the game's position as the search left its copy (with
// the keys it wrote into the repetition record).
inline int search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed) {
  SearchInternals& w = mainWorker();
  w.setPosition(game.position);
  int r = w.search(checkers, side, depth, ply, alpha, beta, pvNode, nullAllowed);
  game.position = w.position();
  return r;
}
inline int quiesce(Bitboard checkers, int side, int ply, int alpha, int beta) {
  SearchInternals& w = mainWorker();
  w.setPosition(game.position);
  int r = w.quiesce(checkers, side, ply, alpha, beta);
  game.position = w.position();
  return r;
}
inline int staticExchange(Move move) {
  SearchInternals& w = mainWorker();
  w.setPosition(game.position);
  return w.staticExchange(move);
}

// Search state of a driver iteration without a clock or input.
inline void prepareSearch() {
  mainWorker().limits.readsInput = false;
  mainWorker().limits.ponder = mainWorker().limits.infinite = 0;
  mainWorker().limits.nodes = 0;
  mainWorker().stopped = 0;
  mainWorker().rootScoreFell = 0;
  mainWorker().nodes = mainWorker().qnodes = 0;
  mainWorker().limits.start = currentTimeMs();
  mainWorker().limits.soft = mainWorker().limits.hard = INT64_MAX / 4;
  mainWorker().iteration = 1;
}

}  // namespace quandrel
