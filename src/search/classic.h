// The classic search: principal variation search with a score table keyed with the remaining
// depth, one killer per ply, a history of cut-off counts cleared after every game move, and
// late quiet moves at non-PV nodes one ply shallower. Its moves, its node counts and its
// thinking lines are fixed (the bench signature); the strong search grows beside it
// (search/strong/).
#pragma once

#include "eval/eval.h"
#include "search/worker.h"

namespace quandrel {

inline constexpr int kKillerSlots = 128;   // one killer per ply, aged towards the root after a game move
inline constexpr int kHistorySize = 4096;  // indexed by the move's from and to squares (Move::squares)

// The classic search's memory of cut-offs: the killer of each ply and a count of cut-offs for
// each from and to squares of a quiet move.
struct ClassicHistory {
  Move killer[kKillerSlots];
  int history[kHistorySize];
};

class ClassicWorker final : public Worker {
 private:
  friend class ThreadPool;
  friend struct SearchInternals;  // the unit tests' look inside (tests/unit/search_internals.h)

  ClassicHistory ordering_;

  int search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed);
  int quiesce(Bitboard checkers, int side, int ply, int alpha, int beta);
  // The evaluation without the material of pos.material, which the search adds.
  int eval(int side) {
    evalCount++;
    return quandrel::eval(pos, side);
  }
  int eval(int side, Bitboard& sidePinned) {
    evalCount++;
    return quandrel::eval(pos, side, sidePinned);
  }

  int searchRoot(Bitboard checkers, int side, int depth, int alpha, int beta) override {
    return search(checkers, side, depth, 0, alpha, beta, true, false);
  }
  int searchIteration(Bitboard checkers, int side, int depth) override;
  int staticScore(int side) override;
  int quiescenceScore(int side) override;
  void ageOrdering() override;
  void clearHistory() override;

  // Where a node stands in its moves (see nextMove).
  struct NodeMoves {
    Move first = kNoMove;  // the move tried before the list, until it is taken
    Move skip = kNoMove;   // the move the list passes over (the first move, tried already)
    bool generated = false;
    int index = -1;  // the list index of the last move taken from the list
  };

  // The steps of a node (search/search.cpp).
  bool probeTable(HashKey tableKey, int alpha, int beta, int& estimate, bool& nullAllowed, int& result);
  bool nullMoveCuts(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed,
                    int estimate, HashKey tableKey);
  Move firstMove(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, HashKey key);
  Move nextMove(NodeMoves& moves, Bitboard checkers, int side, int ply);
  int searchMoves(NodeMoves& moves, Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                  HashKey key, HashKey tableKey);
  int searchMove(Move move, int side, int depth, int ply, int best, int beta, bool pvNode, bool isFirst, int index);
  void recordCutoff(Move move, int ply, int score, HashKey tableKey);
  void storeNoCutoff(HashKey tableKey, int alpha, int best, int q, int beta, bool pvNode);
};

}  // namespace quandrel
