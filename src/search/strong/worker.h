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
#include "search/strong/time.h"
#include "search/worker.h"

namespace quandrel {

// What the strong search keeps of each ply of the line it searches: the move made there (no
// move for a null move) with its continuation row, and the moves a node tried before its
// cut-off, which the histories count against.
struct StrongFrame {
  // Tried moves past this many are not counted against: late ones are few and say little.
  static constexpr int kTriedMax = 64;
  Move move;
  ContinuationRow* cont;  // nullptr after a null move and before the root
  int staticEval;         // the node's static evaluation, kNoEval in check and before the root
  int quietCount, captureCount;
  Move quiets[kTriedMax];
  Move captures[kTriedMax];
};

// The static evaluation of a frame that has none: outside the range of every score.
inline constexpr int kNoEval = 2 * kMate;

// What the steps of one node share: its position's checkers and key, the side to move, its
// depth (which internal iterative reduction lowers) and ply, its static estimate (the material
// and, out of check, the evaluation), the index from which its quiet moves are left out, and
// its kind.
struct StrongNode {
  Bitboard checkers;
  HashKey key;
  int side, depth, ply;
  int estimate;
  int pruneFrom;
  bool pvNode;
  bool improving;      // the static evaluation stands above the one two plies back
  bool firstCaptures;  // the node's first (table) move is a capture
};

class StrongWorker final : public Worker {
 public:
  // The frames before the root hold no evaluation.
  StrongWorker() {
    for (int k = 0; k < kFrameBefore; k++) stack_[k].staticEval = kNoEval;
  }

 private:
  friend class ThreadPool;
  friend struct SearchInternals;  // the unit tests' look inside (tests/unit/search_internals.h)

  StrongHistory history_;
  PawnTable pawnTable_;                  // the strong evaluation's pawn terms (a cache: it needs no clearing)
  StrongParams tuning_ = kStrongParams;  // the numbers of its own this worker searches with
  // The network it evaluates with (nullptr: the hand-made evaluation) and its hidden values
  // along the searched line, which makeMove and unmakeMove keep.
  const nnue::Network* network_ = nullptr;
  nnue::AccumulatorStack accumulators_;

  int search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed);
  int quiesce(Bitboard checkers, int side, int ply, int alpha, int beta);
  // The evaluation without the material of pos.material, which the search adds.
  int eval(int side) {
    evalCount++;
    int score = network_ ? accumulators_.evaluate(*network_, pos, side) : strongEval(pos, side, pawnTable_);
    return score - (side ? -pos.material : pos.material);
  }

  // Every root search (the helpers call it with no iteration around it) may have a new root:
  // its hidden values are computed afresh.
  int searchRoot(Bitboard checkers, int side, int depth, int alpha, int beta) override {
    accumulators_.reset();
    return search(checkers, side, depth, 0, alpha, beta, true, false);
  }
  int searchIteration(Bitboard checkers, int side, int depth) override;
  int staticScore(int side) override;
  int quiescenceScore(int side) override;
  void ageOrdering() override { history_.age(); }
  void clearHistory() override { history_.clear(); }
  TimeManager& timeManager() override { return time_; }

  // The position's changes, for the search and quiescence alike.
  void makeMove(Move move, int side) {
    pos.makeMove(move, side);
    accumulators_.push(move);
  }
  void unmakeMove(Move move, int side) {
    pos.unmakeMove(move, side);
    accumulators_.pop();
  }
  int makeNullMove() { return pos.makeNullMove(); }
  void unmakeNullMove(int savedEnPassant) { pos.unmakeNullMove(savedEnPassant); }

  // The steps of a node (search/strong/search.cpp).
  bool mateOutOfReach(int ply, int& alpha, int& beta, int& result) const;
  bool tableCuts(const StrongNode& n, int alpha, int beta, bool& nullAllowed, int& result);
  bool evaluateNode(StrongNode& n);
  bool staticCuts(const StrongNode& n, int alpha, int beta, int& result);
  bool nullMoveCuts(const StrongNode& n, int alpha, int beta, bool nullAllowed);
  Move firstMove(StrongNode& n);
  int pruningIndex(const StrongNode& n, int alpha) const;
  Move nextMove(StrongPicker& picker, const OrderContext& order, const StrongNode& n);
  bool leftOut(const StrongPicker& picker, const StrongNode& n, const OrderContext& order, Move move, bool isFirst);
  int searchMoves(StrongPicker& picker, const StrongNode& n, int alpha, int beta);
  int searchMove(Move move, const StrongNode& n, const OrderContext& order, int best, int beta, bool isFirst,
                 int index);
  int lateReduction(Move move, const StrongNode& n, const OrderContext& order, int index) const;
  void recordCutoff(Move move, int depth, int ply, int score, HashKey key);
  bool losesExchange(Move move);
  void storeNoCutoff(HashKey key, int depth, int ply, int alpha, int best, int q, bool pvNode);

  // The line's frames: frame(ply) for ply -kFrameBefore on, so that a node can look four plies
  // back from the root (where the frames hold no move).
  static constexpr int kFrameBefore = 4;
  StrongFrame& frame(int ply) { return stack_[ply + kFrameBefore]; }
  // A node's order: its killers, the counter move and the continuation rows of the line.
  OrderContext orderAt(int ply) {
    return OrderContext(history_, ply, frame(ply - 1).move, frame(ply - 1).cont, frame(ply - 2).cont);
  }
  // The move about to be made at ply (kNoMove: the null move) enters the line's frame.
  void enterFrame(int ply, Move move) {
    frame(ply).move = move;
    frame(ply).cont = move ? &history_.continuation(move) : nullptr;
  }
  void remember(int ply, Move move);
  void updateQuiet(int ply, Move move, int bonus);
  void updateHistories(Move move, int depth, int ply);

  StrongFrame stack_[kMaxPly + kFrameBefore] = {};
  BoundTable bounds_{table};  // the entries of this search in the pool's table
  StrongTime time_;
};

}  // namespace quandrel
