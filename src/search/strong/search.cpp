// The strong search's nodes (search/strong/worker.h).
#include "search/search.h"

#include <algorithm>

#include "search/strong/reductions.h"
#include "search/strong/worker.h"

namespace quandrel {

// The full window, or from iteration aspirationDepth on a window around the last score that
// widens on the side that fails until the score lies inside it.
int StrongWorker::searchIteration(Bitboard checkers, int side, int depth) {
  int last = rootScore[depth - 1];
  if (depth < tuning_.aspirationDepth || last >= tuning_.aspirationLimit || last <= -tuning_.aspirationLimit)
    return searchRoot(checkers, side, depth, -kMate, kMate);
  int below = tuning_.aspirationWindow, above = tuning_.aspirationWindow;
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
  accumulators_.reset();
  return eval(side) + (side ? -pos.material : pos.material);
}

int StrongWorker::quiescenceScore(int side) {
  accumulators_.reset();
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

// The bound table's verdict: an entry at least as deep as the node that decides the window
// ends a non-PV node, and an upper bound below beta forbids the null move. True when the
// node ends, with its score in result.
inline bool StrongWorker::tableCuts(const StrongNode& n, int alpha, int beta, bool& nullAllowed, int& result) {
  BoundEntry e;
  if (!bounds_.probe(n.key, e)) return false;
  int v = BoundTable::fromTable(e.score, n.ply);
  if (e.bound == Bound::Upper && v < beta) nullAllowed = false;
  return !n.pvNode && e.depth >= n.depth && boundDecides(e.bound, v, alpha, beta, result);
}

// The static evaluation of a node out of check (added to the material in n.estimate), kept in
// its frame; and whether it stands above the one of two plies back (of four when that side
// was in check, true when neither is known): the node is improving.
inline bool StrongWorker::evaluateNode(StrongNode& n) {
  StrongFrame& f = frame(n.ply);
  if (n.checkers) {
    f.staticEval = kNoEval;
    return false;
  }
  n.estimate = eval(n.side) + n.estimate;
  f.staticEval = n.estimate;
  int before = frame(n.ply - 2).staticEval;
  if (before == kNoEval) before = frame(n.ply - 4).staticEval;
  return before == kNoEval || n.estimate > before;
}

// Reverse futility, then razoring, at non-PV nodes out of check: a node whose static evaluation
// stands margin * depth above beta (a ply less when improving) is taken to fail high; one so far
// below alpha that quiescence does not reach alpha either fails low. True when the node ends,
// with its score in result.
inline bool StrongWorker::staticCuts(const StrongNode& n, int alpha, int beta, int& result) {
  if (n.pvNode || n.checkers) return false;
  if (n.depth <= tuning_.reverseFutilityDepth && beta < kMate - kMaxPly &&
      n.estimate - tuning_.reverseFutilityMargin * (n.depth - n.improving) >= beta) {
    result = beta;
    return true;
  }
  if (n.depth <= tuning_.razorDepth &&
      n.estimate + tuning_.razorBase + tuning_.razorMargin * n.depth * n.depth < alpha) {
    int q = quiesce(0, n.side, n.ply, alpha, alpha + 1);
    if (q <= alpha) {
      result = q;
      return true;
    }
  }
  return false;
}

// The null move: the side passes, and when the search of the opponent's move, R plies
// shallower, still fails high, the node is taken to fail high too (stored as a lower bound);
// from nullVerifyDepth on only when the node's own search R plies shallower, without the null
// move, fails high as well (zugzwang hides from the null move, not from this). Tried only when
// the static evaluation reaches beta, never at PV nodes, in check, below nullMinDepth or with
// too few pieces.
inline bool StrongWorker::nullMoveCuts(const StrongNode& n, int alpha, int beta, bool nullAllowed) {
  if (n.pvNode || n.checkers || !nullAllowed || n.depth < params.nullMinDepth || n.estimate < beta ||
      bitcnt(pos.colors[n.side] & ~pos.pieces[PAWN] & ~pos.pinnedOf(n.side)) < params.nullMinPieces)
    return false;
  nullTries++;
  int R = nullReduction(params, n.depth, n.estimate - beta);
  enterFrame(n.ply, kNoMove);
  int savedEnPassant = makeNullMove();
  int s = -search(0, n.side ^ 1, n.depth - R, n.ply + 1, -beta, -alpha, false, false);
  unmakeNullMove(savedEnPassant);
  if (stopped || s < beta) return false;
  if (n.depth >= tuning_.nullVerifyDepth) {
    int v = search(0, n.side, n.depth - R, n.ply, beta - 1, beta, false, false);
    if (stopped || v < beta) return false;
  }
  bounds_.store(n.key, n.depth, Bound::Lower, BoundTable::toTable(s, n.ply));
  return true;
}

// The first move a node tries: at the root the previous iteration's best move, elsewhere the
// table's move. A node without one from iirDepth on is searched a ply shallower (internal
// iterative reduction: its order is poor, and the next visit finds the move this one stores).
inline Move StrongWorker::firstMove(StrongNode& n) {
  if (n.ply == 0) return rootFirstMove(n.side, n.depth);
  Move first = tableMove(n.key, n.side);
  if (!first && n.depth >= tuning_.iirDepth) n.depth--;
  return first;
}

// Late move pruning and futility: quiet moves that give no check are left out from this index
// of the list on (sooner when the node is not improving), or all of them when the node is
// futile (kMaxMoves: none is).
inline int StrongWorker::pruningIndex(const StrongNode& n, int alpha) const {
  int pruneFrom = kMaxMoves;
  if (!n.pvNode && !n.checkers) {
    if (n.depth <= tuning_.lateMoveDepth) pruneFrom = (tuning_.lateMoveBase + n.depth * n.depth) / (2 - n.improving);
    if (n.depth <= tuning_.futilityDepth &&
        n.estimate + tuning_.futilityBase + tuning_.futilityMargin * n.depth <= alpha)
      pruneFrom = 0;
  }
  return pruneFrom;
}

inline Move StrongWorker::nextMove(StrongPicker& picker, const OrderContext& order, const StrongNode& n) {
  return picker.next(pos, n.checkers, n.side, lists[n.ply], moveScores[n.ply], order,
                     [this](Move m) { return staticExchange(m); });
}

// Whether a move of a non-PV node out of check, past its first move, is left out should it
// give no check: a capture at low depth that loses more than a margin per ply by the exchange;
// a quiet move (not the killer) past the pruning index, or at low depth of a history count
// below a margin per ply, or losing more than a margin per ply by the exchange.
inline bool StrongWorker::leftOut(const StrongPicker& picker, const StrongNode& n, const OrderContext& order, Move move,
                                  bool isFirst) {
  if (n.pvNode || n.checkers || isFirst || move.promotion()) return false;
  if (move.captured())
    return n.depth <= tuning_.seeCaptureDepth && pval[move.piece()] > pval[move.captured()] &&
           staticExchange(move) < -tuning_.seeCaptureMargin * n.depth;
  if (move == order.killer) return false;
  if (picker.index() >= n.pruneFrom) return true;
  if (n.depth <= tuning_.historyPruneDepth && order.quietScore(move) < -tuning_.historyPruneMargin * n.depth)
    return true;
  return n.depth <= tuning_.seeQuietDepth && staticExchange(move) < -tuning_.seeQuietMargin * n.depth;
}

// The late move reduction of a quiet move searched out of check (the killer is not reduced):
// the table's, a ply more when the node is not improving and when its first move was a
// capture, less by the move's history counts; at least one ply is left to search.
inline int StrongWorker::lateReduction(Move move, const StrongNode& n, const OrderContext& order, int index) const {
  if (n.depth < LateReductions::kMinDepth || index < 1 || n.checkers || !reducible(move) || move == order.killer)
    return 0;
  int r = kLateReductions.of(n.depth, index, n.pvNode) + !n.improving + n.firstCaptures -
          order.quietScore(move) / tuning_.historyReductionDivisor;
  return std::clamp(r, 0, n.depth - 2);
}

// Searches move (made already) below a node: the first move of a PV node with the full window,
// every other move with a null window first. A check is searched deeper, a late quiet move
// shallower; a reduced move that beats best is searched again at full depth, a PV node's move
// inside the window again with the full window.
inline int StrongWorker::searchMove(Move move, const StrongNode& n, const OrderContext& order, int best, int beta,
                                    bool isFirst, int index) {
  Bitboard cc = pos.checkersOf(n.side ^ 1);
  int ext = 0;
  if (cc) {
    ext = params.checkExtension;
  } else if (int r = lateReduction(move, n, order, index)) {
    ext = -r;
    reducedMoves++;
  }
  int d = n.depth - 1 + ext, ply = n.ply, side = n.side;
  int s;
  if (isFirst && n.pvNode) {
    s = -search(cc, side ^ 1, d, ply + 1, -beta, -best, true, true);
    if (ply == 0) rootScoreChecked(s);
  } else {
    s = -search(cc, side ^ 1, d, ply + 1, -best - 1, -best, false, true);
    if (s > best && ext < 0) {
      s = -search(cc, side ^ 1, n.depth - 1, ply + 1, -best - 1, -best, false, true);
      d = n.depth - 1;
    }
    if (s > best && s < beta && n.pvNode) s = -search(cc, side ^ 1, d, ply + 1, -beta, -best, true, true);
  }
  return s;
}

// A move searched at ply that did not cut off, for the histories' malus at a later cut-off.
void StrongWorker::remember(int ply, Move move) {
  StrongFrame& f = frame(ply);
  if (move.captured()) {
    if (f.captureCount < StrongFrame::kTriedMax) f.captures[f.captureCount++] = move;
  } else if (f.quietCount < StrongFrame::kTriedMax) {
    f.quiets[f.quietCount++] = move;
  }
}

// A quiet move's butterfly count and its continuation counts after the moves one and two
// plies back.
void StrongWorker::updateQuiet(int ply, Move move, int bonus) {
  history_.updateQuiet(move, bonus);
  if (ContinuationRow* c = frame(ply - 1).cont) c->of(move).update(bonus);
  if (ContinuationRow* c = frame(ply - 2).cont) c->of(move).update(bonus);
}

// A cut-off of move at ply: a quiet move becomes the killer and the counter move and gains in
// its histories while the quiet moves tried before it lose; a capture gains in the capture
// history; the captures tried before it lose either way.
void StrongWorker::updateHistories(Move move, int depth, int ply) {
  int bonus = historyBonus(depth);
  const StrongFrame& f = frame(ply);
  if (move.captured()) {
    history_.updateCapture(move, bonus);
  } else {
    history_.quietCutoff(move, frame(ply - 1).move, ply);
    updateQuiet(ply, move, bonus);
    for (int i = 0; i < f.quietCount; i++) updateQuiet(ply, f.quiets[i], -bonus);
  }
  for (int i = 0; i < f.captureCount; i++) history_.updateCapture(f.captures[i], -bonus);
}

// A cut-off: the histories learn of it, the score is stored as a lower bound.
inline void StrongWorker::recordCutoff(Move move, int depth, int ply, int score, HashKey key) {
  updateHistories(move, depth, ply);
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
inline int StrongWorker::searchMoves(StrongPicker& picker, const StrongNode& n, int alpha, int beta) {
  int best = alpha, ply = n.ply, side = n.side;
  int q = n.pvNode ? alpha : -kMate - 1;  // the best score so far; below any score at a non-PV node
  bool isFirst = true;
  frame(ply).quietCount = frame(ply).captureCount = 0;
  const OrderContext order = orderAt(ply);
  for (Move move; (move = nextMove(picker, order, n));) {
    if (ply == 0) {
      if (rootFilter && skipsAtRoot(move)) continue;
      if (!helper) rootMoveStarts(move);
    }
    bool prunable = leftOut(picker, n, order, move, isFirst);
    enterFrame(ply, move);
    makeMove(move, side);
    if (prunable && !pos.checkersOf(side ^ 1)) {
      unmakeMove(move, side);
      if (q < best) q = best;  // the moves left out are taken to stay at or below alpha
      continue;
    }
    int s = searchMove(move, n, order, best, beta, isFirst, picker.index());
    unmakeMove(move, side);

    isFirst = false;
    if (stopped) continue;
    if (s < beta) remember(ply, move);
    if (s <= q) continue;
    if (s > best) {
      table->storeMove(n.key, move);
      best = s;
    }
    if (s >= beta) {
      recordCutoff(move, n.depth, ply, s, n.key);
      return beta;
    }
    q = s;
    if (n.pvNode) {
      recordPvMove(move, ply, s);
      if (s == kMateNextPly - ply) return s;  // no move can do better than mate next ply
    }
  }
  if (picker.generated() && lists[ply].size == 0) return n.checkers ? ply - kMate : 0;
  storeNoCutoff(n.key, n.depth, ply, alpha, best, q, n.pvNode);
  return best;
}

// Principal variation search, as the classic one (search/search.cpp) with the strong steps:
// the draw rules and the mate distance, the bound table, the static evaluation and the cuts
// on it, the null move, the first move, the leaf pruning, the move loop.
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

  StrongNode n{checkers, key, side, depth, ply, m, kMaxMoves, pvNode, false, false};
  if (tableCuts(n, alpha, beta, nullAllowed, result)) return result;
  n.improving = evaluateNode(n);
  if (staticCuts(n, alpha, beta, result)) return result;
  if (nullMoveCuts(n, alpha, beta, nullAllowed)) return beta;

  Move first = firstMove(n);
  n.firstCaptures = first && first.captured();
  // The first move is not searched again in its place in the list, except at the root.
  StrongPicker picker(first, ply == 0 ? kNoMove : first);
  n.pruneFrom = pruningIndex(n, alpha);
  return searchMoves(picker, n, alpha, beta);
}

}  // namespace quandrel
