// The unit tests' look inside the classic search of the shared game's pool: its main worker's
// killers, history, PV table, counters and limits, and its node functions. The pool and the
// workers name this struct their friend; nothing in the engine uses it.
#pragma once

#include "search/classic.h"
#include "search/strong/worker.h"
#include "search/threads.h"
#include "shared_game.h"

namespace quandrel {

struct SearchInternals {
  explicit SearchInternals(ThreadPool& pool)
      : worker(pool.classicMain_),
        killer(worker.ordering_.killer),
        history(worker.ordering_.history),
        pvTable(worker.pvTable),
        pvLength(worker.pvLength),
        rootScore(worker.rootScore),
        nodes(worker.nodes),
        qnodes(worker.qnodes),
        nullTries(worker.nullTries),
        reducedMoves(worker.reducedMoves),
        evalCount(worker.evalCount),
        stopped(worker.stopped),
        iteration(worker.iteration),
        rootScoreFell(worker.rootScoreFell),
        limits(worker.limits) {}

  ClassicWorker& worker;
  Move (&killer)[kKillerSlots];
  int (&history)[kHistorySize];
  Move (&pvTable)[kMaxPly][kMaxPly];
  int (&pvLength)[kMaxPly];
  int (&rootScore)[kMaxPly];
  NodeCount& nodes;
  NodeCount& qnodes;
  NodeCount& nullTries;
  NodeCount& reducedMoves;
  int& evalCount;
  int& stopped;
  int& iteration;
  int& rootScoreFell;
  SearchLimits& limits;

  void setPosition(const Position& pos) { worker.pos = pos; }
  const Position& position() const { return worker.pos; }
  int eval(int side) { return worker.eval(side); }
  int search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed) {
    return worker.search(checkers, side, depth, ply, alpha, beta, pvNode, nullAllowed);
  }
  int quiesce(Bitboard checkers, int side, int ply, int alpha, int beta) {
    return worker.quiesce(checkers, side, ply, alpha, beta);
  }
  int staticExchange(Move move) { return worker.staticExchange(move); }
  const ClassicHistory& ordering() const { return worker.ordering_; }

  // The score of one root search of pos by the pool's strong main worker, as a helper runs it
  // (no iteration around it), with its table and move order cleared first.
  static int strongRootSearch(ThreadPool& pool, const Position& pos, int depth) {
    pool.applySettings();
    pool.clearMemory();
    StrongWorker& w = pool.strongMain_;
    w.pos = pos;
    w.limits.soft = w.limits.hard = INT64_MAX / 4;
    w.limits.readsInput = false;
    w.resetCounters();
    int side = pos.sideToMove;
    return w.searchRoot(pos.checkersOf(side), side, depth, -kMate, kMate);
  }
};

// The classic main worker of the shared game's pool.
inline SearchInternals& mainWorker() {
  static SearchInternals internals(game.threads);
  return internals;
}

}  // namespace quandrel
