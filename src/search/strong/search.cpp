// The strong search's nodes (search/strong/worker.h).
#include "search/search.h"

#include <algorithm>

#include "search/strong/reductions.h"
#include "search/strong/worker.h"

namespace quandrel {

// The full window, or from iteration aspirationDepth on a window around the last score that
// widens on the side that fails until the score lies inside it.
int StrongWorker::searchIteration(Bitboard checkers, int side, int depth) {
  accumulators.reset();  // the root may be a new position
  int last = rootScore[depth - 1];
  if (depth < tuning.aspirationDepth || last >= tuning.aspirationLimit || last <= -tuning.aspirationLimit)
    return searchRoot(checkers, side, depth, -kMate, kMate);
  int below = tuning.aspirationWindow, above = tuning.aspirationWindow;
  for (;;) {
    int alpha = std::max(last - below, -kMate), beta = std::min(last + above, kMate);
    int score = searchRoot(checkers, side, depth, alpha, beta);
    if (stopped) return score;
    if (score <= alpha && alpha > -kMate)
      below *= 2;
    else if (score >= beta && beta < kMate)
      above *= 2;
    else
      return score;
  }
}

int StrongWorker::staticScore(int side) {
  accumulators.reset();
  return eval(side) + (side ? -pos.material : pos.material);
}

int StrongWorker::quiescenceScore(int side) {
  accumulators.reset();
  return quiesce(0, side, 1, -kMate, kMate);
}

// Mate-distance pruning: no line from here mates sooner than mate next ply, nor is mated
// sooner than here. True when the narrowed window is empty, with its score in result.
inline bool StrongWorker::mateOutOfReach(int ply, int& alpha, int& beta, int& result) const {
  if (alpha < ply - kMate) alpha = ply - kMate;
  if (beta > kMateNextPly - ply) beta = kMateNextPly - ply;
  if (alpha < beta) return false;
  result = alpha;
  return true;
}

// Whether a stored bound of score v decides the window, with the node's score in result.
inline bool boundDecides(Bound bound, int v, int alpha, int beta, int& result) {
  if (bound != Bound::Upper && v >= beta)
    result = beta;
  else if (bound != Bound::Lower && v <= alpha)
    result = alpha;
  else if (bound == Bound::Exact)
    result = v;
  else
    return false;
  return true;
}

// The bound table's verdict, then reverse futility (which needs the static evaluation, left
// in estimate out of check): an entry at least as deep as the node that decides the window
// ends a non-PV node, an upper bound below beta forbids the null move, and a node far enough
// above beta is taken to fail high. True when the node ends, with its score in result.
inline bool StrongWorker::tableCuts(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                                    HashKey key, int& estimate, bool& nullAllowed, int& result) {
  BoundEntry e;
  if (bounds_.probe(key, e)) {
    int v = BoundTable::fromTable(e.score, ply);
    if (e.bound == Bound::Upper && v < beta) nullAllowed = false;
    if (!pvNode && e.depth >= depth && boundDecides(e.bound, v, alpha, beta, result)) return true;
  }
  if (checkers) return false;
  estimate = eval(side) + estimate;
  if (!pvNode && depth <= tuning.reverseFutilityDepth && estimate - tuning.reverseFutilityMargin * depth >= beta &&
      beta < kMate - kMaxPly) {
    result = beta;
    return true;
  }
  return false;
}

// The null move: the side passes, and when the search of the opponent's move, R plies
// shallower, still fails high, the node is taken to fail high too (stored as a lower bound).
// Tried only when the static evaluation reaches beta, never at PV nodes, in check, below
// nullMinDepth or with too few pieces (zugzwang).
inline bool StrongWorker::nullMoveCuts(Bitboard checkers, int side, int depth, int ply, int alpha, int beta,
                                       bool pvNode, bool nullAllowed, int estimate, HashKey key) {
  if (pvNode || checkers || !nullAllowed || depth < params.nullMinDepth || estimate < beta ||
      bitcnt(pos.colors[side] & ~pos.pieces[PAWN] & ~pos.pinnedOf(side)) < params.nullMinPieces)
    return false;
  nullTries++;
  int R = nullReduction(params, depth, estimate - beta);
  int savedEnPassant = makeNullMove();
  int s = -search(0, side ^ 1, depth - R, ply + 1, -beta, -alpha, false, false);
  unmakeNullMove(savedEnPassant);
  if (stopped || s < beta) return false;
  bounds_.store(key, depth, Bound::Lower, BoundTable::toTable(s, ply));
  return true;
}

// The first move a node tries: at the root the previous iteration's best move, elsewhere the
// table's move, which internal iterative deepening finds when it is missing.
inline Move StrongWorker::firstMove(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                                    HashKey key) {
  if (ply == 0) return rootFirstMove(side, depth);
  Move first = tableMove(key, side);
  if (!first && depth > params.iidMinDepth) {
    search(checkers, side, depth - params.iidReduction, ply, alpha, beta, pvNode, false);
    first = tableMove(key, side);
  }
  return first;
}

// Leaf pruning: quiet moves that give no check are left out from this index of the list on,
// or all of them when the node is futile (kMaxMoves: none is).
inline int StrongWorker::pruningIndex(Bitboard checkers, int depth, int alpha, bool pvNode, int estimate) const {
  int pruneFrom = kMaxMoves;
  if (!pvNode && !checkers) {
    if (depth <= tuning.lateMoveDepth) pruneFrom = tuning.lateMoveBase + depth * depth;
    if (depth <= tuning.futilityDepth && estimate + tuning.futilityBase + tuning.futilityMargin * depth <= alpha)
      pruneFrom = 0;
  }
  return pruneFrom;
}

inline Move StrongWorker::nextMove(StrongPicker& picker, Bitboard checkers, int side, int ply) {
  return picker.next(pos, checkers, side, lists[ply], moveScores[ply], history, ply,
                     [this](Move m) { return staticExchange(m); });
}

// A quiet move past the node's pruning index (not its first move, nor the killer) that gives
// no check is left out: true when it is, with the move taken back again.
inline bool StrongWorker::prunedLate(const StrongPicker& picker, Move move, int side, int ply, int pruneFrom,
                                     bool isFirst) {
  bool prunable =
      picker.index() >= pruneFrom && !isFirst && !move.captured() && !move.promotion() && move != history.killer(ply);
  if (!prunable || pos.checkersOf(side ^ 1)) return false;
  unmakeMove(move, side);
  return true;
}

// The late move reduction of a quiet move searched out of check (the killer is not reduced).
inline int StrongWorker::lateReduction(Move move, int depth, int ply, int index, bool pvNode, bool inCheck) const {
  if (depth < LateReductions::kMinDepth || index < 1 || inCheck || !reducible(move) || move == history.killer(ply))
    return 0;
  int r = kLateReductions.of(depth, index, pvNode);
  return r > 0 ? r : 0;
}

// Searches move (made already) below a node: the first move of a PV node with the full window,
// every other move with a null window first. A check is searched deeper, a late quiet move
// shallower; a reduced move that beats best is searched again at full depth, a PV node's move
// inside the window again with the full window.
inline int StrongWorker::searchMove(Move move, int side, int depth, int ply, int best, int beta, bool pvNode,
                                    bool isFirst, int index, bool inCheck) {
  Bitboard cc = pos.checkersOf(side ^ 1);
  int ext = 0;
  if (cc) {
    ext = params.checkExtension;
  } else if (int r = lateReduction(move, depth, ply, index, pvNode, inCheck)) {
    ext = -r;
    reducedMoves++;
  }
  int d = depth - 1 + ext;
  int s;
  if (isFirst && pvNode) {
    s = -search(cc, side ^ 1, d, ply + 1, -beta, -best, true, true);
    if (ply == 0) rootScoreChecked(s);
  } else {
    s = -search(cc, side ^ 1, d, ply + 1, -best - 1, -best, false, true);
    if (s > best && ext < 0) {
      s = -search(cc, side ^ 1, depth - 1, ply + 1, -best - 1, -best, false, true);
      d = depth - 1;
    }
    if (s > best && s < beta && pvNode) s = -search(cc, side ^ 1, d, ply + 1, -beta, -best, true, true);
  }
  return s;
}

// A cut-off: a quiet move becomes the killer of its ply and counts in the history; the score
// is stored as a lower bound.
inline void StrongWorker::recordCutoff(Move move, int depth, int ply, int score, HashKey key) {
  if (!move.captured()) history.cutoff(move, depth, ply);
  bounds_.store(key, depth, Bound::Lower, BoundTable::toTable(score, ply));
}

// The end of a node without a cut-off: an exact score when a move raised alpha, else an upper
// bound (at a non-PV node, the best score). A stopped search stores nothing, its scores being
// incomplete.
inline void StrongWorker::storeNoCutoff(HashKey key, int depth, int ply, int alpha, int best, int q, bool pvNode) {
  if (stopped) return;
  if (pvNode && best > alpha)
    bounds_.store(key, depth, Bound::Exact, BoundTable::toTable(best, ply));
  else
    bounds_.store(key, depth, Bound::Upper, BoundTable::toTable(pvNode ? alpha : q, ply));
}

// The move loop: every move in turn (searchMove), the best score and line kept, until a
// cut-off. Returns the node's score: beta after a cut-off, else the best score above alpha or
// alpha (a mate or stalemate when there is no legal move).
inline int StrongWorker::searchMoves(StrongPicker& picker, Bitboard checkers, int side, int depth, int ply, int alpha,
                                     int beta, bool pvNode, HashKey key, int pruneFrom) {
  int best = alpha;
  int q = pvNode ? alpha : -kMate - 1;  // the best score so far; below any score at a non-PV node
  bool isFirst = true;
  for (Move move; (move = nextMove(picker, checkers, side, ply));) {
    if (ply == 0) {
      if (rootFilter && skipsAtRoot(move)) continue;
      if (!helper) rootMoveStarts(move);
    }
    makeMove(move, side);
    if (prunedLate(picker, move, side, ply, pruneFrom, isFirst)) {
      if (q < best) q = best;  // the moves left out are taken to stay at or below alpha
      continue;
    }
    int s = searchMove(move, side, depth, ply, best, beta, pvNode, isFirst, picker.index(), checkers != 0);
    unmakeMove(move, side);

    isFirst = false;
    if (stopped || s <= q) continue;
    if (s > best) {
      table->storeMove(key, move);
      best = s;
    }
    if (s >= beta) {
      recordCutoff(move, depth, ply, s, key);
      return beta;
    }
    q = s;
    if (pvNode) {
      recordPvMove(move, ply, s);
      if (s == kMateNextPly - ply) return s;  // no move can do better than mate next ply
    }
  }
  if (picker.generated() && lists[ply].size == 0) return checkers ? ply - kMate : 0;
  storeNoCutoff(key, depth, ply, alpha, best, q, pvNode);
  return best;
}

// Principal variation search, as the classic one (search/search.cpp) with the strong steps:
// the draw rules and the mate distance, the bound table and reverse futility, the null move,
// the first move, the leaf pruning, the move loop.
int StrongWorker::search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                         bool nullAllowed) {
  pvLength[ply] = ply;
  int m = side ? -pos.material : pos.material;
  if (ply == kMaxPly - 1) return eval(side) + m;
  ++nodes;
  pollNode();
  if (stopped) return 0;

  HashKey key = pos.keyFor(side);
  int result;
  if (ply > 0 && (drawn(checkers, side, ply, key, result) || mateOutOfReach(ply, alpha, beta, result))) return result;
  if (depth == 0) return quiesce(checkers, side, ply, alpha, beta);
  pos.keyHistory[pos.gamePly & kRingMask] = key;  // this position in the repetition record, for the nodes below

  int estimate = m;
  if (tableCuts(checkers, side, depth, ply, alpha, beta, pvNode, key, estimate, nullAllowed, result)) return result;
  if (nullMoveCuts(checkers, side, depth, ply, alpha, beta, pvNode, nullAllowed, estimate, key)) return beta;

  Move first = firstMove(checkers, side, depth, ply, alpha, beta, pvNode, key);
  // The first move is not searched again in its place in the list, except at the root.
  StrongPicker picker(first, ply == 0 ? kNoMove : first);
  int pruneFrom = pruningIndex(checkers, depth, alpha, pvNode, estimate);
  return searchMoves(picker, checkers, side, depth, ply, alpha, beta, pvNode, key, pruneFrom);
}

}  // namespace quandrel
