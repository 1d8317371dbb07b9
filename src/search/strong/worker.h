// The strong search: principal variation search with aspiration at the root, mate-distance
// pruning, a bound table keyed with the position alone (search/strong/table.h), the null move
// on the static evaluation, reverse futility, futility and late move pruning, logarithmic late
// move reductions, a staged move order with two killers and an ageing history, and the strong
// evaluation. It is free to grow: every move it makes and takes back goes through makeMove
// and unmakeMove (and the null move's pair), the one place an incremental evaluation hooks in.
#pragma once

#include "eval/nnue/accumulator.h"
#include "eval/strong_eval.h"
#include "search/strong/history.h"
#include "search/strong/params.h"
#include "search/strong/picker.h"
#include "search/strong/table.h"
#include "search/worker.h"

namespace quandrel {

class StrongWorker final : public Worker {
 public:
  StrongHistory history;
  PawnTable pawnTable;                  // the strong evaluation's pawn terms (a cache: it needs no clearing)
  StrongParams tuning = kStrongParams;  // the numbers of its own this worker searches with
  // The network it evaluates with (nullptr: the hand-made evaluation) and its hidden values
  // along the searched line, which makeMove and unmakeMove keep.
  const nnue::Network* network = nullptr;
  nnue::AccumulatorStack accumulators;

  int search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed);
  int quiesce(Bitboard checkers, int side, int ply, int alpha, int beta);
  // The evaluation without the material of pos.material, which the search adds.
  int eval(int side) {
    evalCount++;
    int score = network ? accumulators.evaluate(*network, pos, side) : strongEval(pos, side, pawnTable);
    return score - (side ? -pos.material : pos.material);
  }

  int searchRoot(Bitboard checkers, int side, int depth, int alpha, int beta) override {
    return search(checkers, side, depth, 0, alpha, beta, true, false);
  }
  int searchIteration(Bitboard checkers, int side, int depth) override;
  int staticScore(int side) override;
  int quiescenceScore(int side) override;
  void ageOrdering() override { history.age(); }
  void clearHistory() override { history.clear(); }

 private:
  // The position's changes, for the search and quiescence alike.
  void makeMove(Move move, int side) {
    pos.makeMove(move, side);
    accumulators.push(move);
  }
  void unmakeMove(Move move, int side) {
    pos.unmakeMove(move, side);
    accumulators.pop();
  }
  int makeNullMove() { return pos.makeNullMove(); }
  void unmakeNullMove(int savedEnPassant) { pos.unmakeNullMove(savedEnPassant); }

  // The steps of a node (search/strong/search.cpp).
  bool mateOutOfReach(int ply, int& alpha, int& beta, int& result) const;
  bool tableCuts(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, HashKey key,
                 int& estimate, bool& nullAllowed, int& result);
  bool nullMoveCuts(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed,
                    int estimate, HashKey key);
  Move firstMove(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, HashKey key);
  int pruningIndex(Bitboard checkers, int depth, int alpha, bool pvNode, int estimate) const;
  Move nextMove(StrongPicker& picker, Bitboard checkers, int side, int ply);
  bool prunedLate(const StrongPicker& picker, Move move, int side, int ply, int pruneFrom, bool isFirst);
  int searchMoves(StrongPicker& picker, Bitboard checkers, int side, int depth, int ply, int alpha, int beta,
                  bool pvNode, HashKey key, int pruneFrom);
  int searchMove(Move move, int side, int depth, int ply, int best, int beta, bool pvNode, bool isFirst, int index,
                 bool inCheck);
  int lateReduction(Move move, int depth, int ply, int index, bool pvNode, bool inCheck) const;
  void recordCutoff(Move move, int depth, int ply, int score, HashKey key);
  void storeNoCutoff(HashKey key, int depth, int ply, int alpha, int best, int q, bool pvNode);

  BoundTable bounds_{table};  // the entries of this search in the pool's table
};

}  // namespace quandrel
