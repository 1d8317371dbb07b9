#include "search/search.h"

#include <cmath>

#include "eval/eval.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/think.h"

namespace quandrel {

void Worker::ageOrdering() {
  for (int k = 0; k < kKillerSlots - 1; k++) killer[k] = killer[k + 1];
  if (params.exchangeOrdering)
    for (int k = 0; k < kKillerSlots - 1; k++) killer2[k] = killer2[k + 1];
  for (int& h : history) h = params.historyAges ? h / 2 : 0;
}

void Worker::forgetRootMove() { pvTable[0][0] = kNoMove; }

void Worker::resetCounters() {
  accumulators.reset();
  rootScore[0] = 0;
  iteration = 0;
  seldepth = 0;
  stopped = 0;
  evalCount = 0;
  nodes = 0;
  qnodes = 0;
}

void Worker::clearOrdering() {
  for (Move& k : killer) k = kNoMove;
  for (Move& k : killer2) k = kNoMove;
  for (int& h : history) h = 0;
  for (auto& row : pvTable)  // the first root must not try an earlier search's move
    for (Move& m : row) m = kNoMove;
}

Move Worker::tableMove(HashKey key, int side) {
  Move m = table->probeMove(key);
  return m && pos.isLegalMove(m, side) ? m : kNoMove;
}

Move legalPvMove(Worker& t, int side, int i) {
  t.pos.generateMoves(t.pos.checkersOf(side), side, t.lists[0]);
  Move m = t.pvTable[0][i];
  return m && t.lists[0].contains(m) ? m : kNoMove;
}

int nullReduction(const SearchParams& p, int depth, int margin) {
  int n = 0;
  if (margin >= p.nullMarginMin) {
    n = 1;
    for (int t : p.nullMarginThresholds) n += t <= margin;
  }
  int r = (depth + n + p.nullReductionBase) / p.nullReductionDivisor;
  return r > depth ? depth : r;
}

namespace {
// Quiet moves late in the list may be searched one ply shallower; a pawn's move to or from
// near the promotion rank is kept at full depth.
inline bool reducible(Move m) {
  if (m.captured() || m.promotion()) return false;
  if (m.piece() == PAWN) {
    int rank = rankOf(m.to());
    if (rank <= 1 || rank >= 6) return false;
  }
  return true;
}

// The strong search's late move reductions by depth and move index: about
// ln(depth) * ln(index) / 2, from depth 3 and the second move on.
struct ReductionTable {
  int r[kMaxPly][kMaxMoves];
};
const ReductionTable kReductions = [] {
  ReductionTable t{};
  for (int d = 3; d < kMaxPly; d++)
    for (int i = 1; i < kMaxMoves; i++) t.r[d][i] = static_cast<int>(0.5 + std::log(d) * std::log(i + 1) / 2.0);
  return t;
}();

// Mate scores in the bound table count from the node, not from the root.
inline int toTable(int score, int ply) {
  return score >= kMate - kMaxPly ? score + ply : score <= kMaxPly - kMate ? score - ply : score;
}
inline int fromTable(int score, int ply) {
  return score >= kMate - kMaxPly ? score - ply : score <= kMaxPly - kMate ? score + ply : score;
}

// A history count above this halves the whole history, so that it never reaches the
// capture and killer scores.
inline constexpr int kHistoryLimit = 1 << 22;

}  // namespace

void Worker::poll() {
  if (helper) {
    shownNodes.store(nodes, std::memory_order_relaxed);
    shownQnodes.store(qnodes, std::memory_order_relaxed);
    if (shared->helpersStop.load(std::memory_order_relaxed)) stopped = 1;
    return;
  }
  // The first iteration always completes, so that there is a move to play.
  if (iteration <= 1 && !limits.ponder) return;
  std::int64_t elapsed = host->nowMs() - limits.start;
  // An analysis has no clock: it runs until the host ends it.
  if (!limits.ponder && !limits.infinite && (elapsed > limits.hard || (elapsed > limits.soft && !rootScoreFell)))
    stopped = 1;
  if (limits.nodes && nodes + qnodes >= limits.nodes) stopped = 1;
  if (limits.readsInput) {
    stopped = host->stopNow(stopped != 0) ? 1 : 0;
    host->refreshLimits(limits);
  }
}

// The score table's verdict on a node, before its moves are searched: a stored bound that
// decides the window ends the node (true, with its score in result); otherwise the stored score
// replaces the estimate for the null move, and an upper bound forbids the null move.
inline bool Worker::probeTable(HashKey tableKey, int alpha, int beta, int& estimate, bool& nullAllowed, int& result) {
  int v;
  bool upper;
  if (!table->probeScore(tableKey, v, upper)) return false;
  if (upper) {
    if (alpha >= v) {
      result = alpha;
      return true;
    }
    nullAllowed = false;
  } else if (v >= beta) {
    result = beta;
    return true;
  }
  estimate = v;
  return false;
}

// The bound table's verdict (strong search): an entry at least as deep as the node that
// decides the window ends a non-PV node; an upper bound below beta forbids the null move.
inline bool Worker::probeBounds(HashKey key, int depth, int ply, int alpha, int beta, bool pvNode, bool& nullAllowed,
                                int& result) {
  BoundEntry e;
  if (!table->probeBound(key, e)) return false;
  int v = fromTable(e.score, ply);
  if (e.bound == Bound::Upper && v < beta) nullAllowed = false;
  if (pvNode || e.depth < depth) return false;
  if (e.bound != Bound::Upper && v >= beta) {
    result = beta;
    return true;
  }
  if (e.bound != Bound::Lower && v <= alpha) {
    result = alpha;
    return true;
  }
  if (e.bound == Bound::Exact) {
    result = v;
    return true;
  }
  return false;
}

// A lower bound found by a cut-off, in the table the parameter set uses.
inline void Worker::storeLower(HashKey tableKey, int depth, int ply, int score) {
  if (params.boundTable)
    table->storeBound(tableKey, depth, Bound::Lower, toTable(score, ply));
  else
    table->storeScore(tableKey, score, false);
}

// The null move: the side passes, and when the search of the opponent's move, R plies
// shallower, still fails high, the node is taken to fail high too (stored as a lower bound).
// Left out at PV nodes, in check, below nullMinDepth and with too few pos.pieces (zugzwang).
inline bool Worker::nullMoveCuts(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                                 bool nullAllowed, int estimate, HashKey tableKey) {
  if (pvNode || checkers || !nullAllowed || depth < params.nullMinDepth || (params.nullOnEval && estimate < beta) ||
      bitcnt(pos.colors[side] & ~pos.pieces[PAWN] & ~pos.pinnedOf(side)) < params.nullMinPieces)
    return false;
  nullTries++;
  int R = nullReduction(params, depth, estimate - beta);
  int savedEnPassant = pos.makeNullMove();
  int s = -search(0, side ^ 1, depth - R, ply + 1, -beta, -alpha, false, false);
  pos.unmakeNullMove(savedEnPassant);
  if (stopped || s < beta) return false;
  storeLower(tableKey, depth, ply, s);
  return true;
}

// The first move a node tries: at the root the previous iteration's best move, elsewhere the
// table's move, which internal iterative deepening finds when it is missing.
inline Move Worker::firstMove(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                              HashKey key) {
  if (ply == 0) {
    Move first = legalPvMove(*this, side, 0);
    if (!helper) {
      rootMoveCount = lists[0].size;
      rootMovesStarted = 0;
      shared->mainIteration.store(depth, std::memory_order_relaxed);
    }
    return first;
  }
  Move first = tableMove(key, side);
  if (!first && depth > params.iidMinDepth) {
    search(checkers, side, depth - params.iidReduction, ply, alpha, beta, pvNode, false);
    first = tableMove(key, side);
  }
  return first;
}

// Searches move (made already) below a node: the first move of a PV node with the full window,
// every other move with a null window first. A check is searched deeper, a late quiet move at a
// non-PV node shallower; a reduced move that beats best is searched again at full depth, a PV
// node's move inside the window again with the full window.
inline int Worker::searchMove(Move move, int side, int depth, int ply, int best, int beta, bool pvNode, bool isFirst,
                              int index, bool inCheck) {
  Bitboard cc = pos.checkersOf(side ^ 1);
  int ext = 0;
  if (cc) {
    ext = params.checkExtension;
  } else if (params.logReductions) {
    if (depth >= 3 && index >= 1 && !inCheck && reducible(move) && move != killer[ply]) {
      int r = kReductions.r[depth][index] - (pvNode ? 1 : 0);
      if (r > depth - 2) r = depth - 2;
      if (r > 0) {
        ext = -r;
        reducedMoves++;
      }
    }
  } else if (depth >= params.reductionMinDepth && index >= params.reductionMinIndex && !pvNode && reducible(move)) {
    ext = -1;
    reducedMoves++;
  }
  int d = depth - 1 + ext;
  int s;
  if (isFirst && pvNode) {
    s = -search(cc, side ^ 1, d, ply + 1, -beta, -best, true, true);
    if (ply == 0) rootScoreFell = iteration > 1 && s < rootScore[iteration - 1] - params.rootScoreDrop;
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
inline void Worker::recordCutoff(Move move, int depth, int ply, int score, HashKey tableKey) {
  if (!move.captured()) {
    if (params.exchangeOrdering && killer[ply] != move) killer2[ply] = killer[ply];
    killer[ply] = move;
    if (!params.historyAges) {
      history[move.squares()]++;
    } else if ((history[move.squares()] += depth * depth) > kHistoryLimit) {
      for (int& h : history) h /= 2;
    }
  }
  storeLower(tableKey, depth, ply, score);
}

// A new best move of a PV node: its line is the move and the line below it.
inline void Worker::recordPvMove(Move move, int ply, int score) {
  pvTable[ply][ply] = move;
  for (int k = ply + 1; k < pvLength[ply + 1]; k++) pvTable[ply][k] = pvTable[ply + 1][k];
  pvLength[ply] = pvLength[ply + 1];
  if (ply == 0 && iteration > 1 && score >= rootScore[iteration - 1] - params.rootScoreRecovered) rootScoreFell = 0;
}

// Before the node's moves: a draw by rule ends it with 0 (a mate given on the hundredth
// half-move excepted), and with mate-distance pruning a window no line from here can reach
// ends it too. True when the node ends, with its score in result.
inline bool Worker::drawOrOutOfReach(Bitboard checkers, int side, int ply, HashKey key, int& alpha, int& beta,
                                     int& result) {
  // A mate given on the hundredth half-move wins: the fifty-move rule yields to it.
  Draw draw = pos.isDraw(key, 1);
  if (draw == Draw::Fifty && checkers && pos.isMated(checkers, side, lists[ply])) {
    result = ply - kMate;
    return true;
  }
  if (draw != Draw::None) {
    result = 0;
    return true;
  }
  if (params.mateDistance) {  // no line from here mates sooner than mate next ply
    if (alpha < ply - kMate) alpha = ply - kMate;
    if (beta > kMateNextPly - ply) beta = kMateNextPly - ply;
    if (alpha >= beta) {
      result = alpha;
      return true;
    }
  }
  return false;
}

// The table probe of the parameter set: the bound table (keyed with the position alone, and
// followed by reverse futility, which needs the static evaluation) or the score table (keyed
// with the remaining depth too). Sets the key the node stores under and the estimate the null
// move and the pruning use; true when the node ends, with its score in result.
inline bool Worker::tableCuts(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                              HashKey key, HashKey& tableKey, int& estimate, bool& nullAllowed, int& result) {
  if (!params.boundTable) {
    tableKey = pos.depthKeyFor(side, depth);
    return probeTable(tableKey, alpha, beta, estimate, nullAllowed, result);
  }
  tableKey = key;
  if (probeBounds(key, depth, ply, alpha, beta, pvNode, nullAllowed, result)) return true;
  if (checkers) return false;
  estimate = eval(side) + estimate;
  // Reverse futility: far enough above beta, the node is taken to fail high.
  if (!pvNode && depth <= params.reverseFutilityDepth && estimate - params.reverseFutilityMargin * depth >= beta &&
      beta < kMate - kMaxPly) {
    result = beta;
    return true;
  }
  return false;
}

// Leaf pruning (strong search): quiet moves that give no check are left out from this index
// of the list on, or all of them when the node is futile (kMaxMoves: none is).
inline int Worker::pruningIndex(Bitboard checkers, int depth, int alpha, bool pvNode, int estimate) const {
  int pruneFrom = kMaxMoves;
  if (!pvNode && !checkers) {
    if (depth <= params.lateMoveDepth) pruneFrom = params.lateMoveBase + depth * depth;
    if (depth <= params.futilityDepth && estimate + params.futilityBase + params.futilityMargin * depth <= alpha)
      pruneFrom = 0;
  }
  return pruneFrom;
}

// The next move of the node: the first move, then the list (generated when it is first needed)
// in the order of pickMove, without the first move again. kNoMove after the last one, and when
// the node has no legal move (the list is then empty).
inline Move Worker::nextMove(NodeMoves& moves, Bitboard checkers, int side, int ply) {
  if (moves.first) {
    Move m = moves.first;
    moves.first = kNoMove;
    return m;
  }
  MoveList& list = lists[ply];
  if (!moves.generated) {
    pos.generateMoves(checkers, side, list);
    moves.generated = true;
    if (list.size == 0) return kNoMove;
    if (params.exchangeOrdering) writeStrongScores(*this, list, moveScores[ply], ply);
  }
  for (;;) {
    if (moves.index + 1 == list.size) return kNoMove;
    moves.index++;
    Move m = params.exchangeOrdering ? pickScored(*this, list.moves, moveScores[ply], list.size, moves.index)
                                     : pickMove(*this, list.moves, moveScores[ply], list.size, moves.index, ply);
    if (m != moves.skip) return m;
  }
}

// A root move the search may play is about to be searched: the main worker reports it.
inline void Worker::rootMoveStarts(Move move) {
  rootMovesStarted++;
  rootMoveCurrent = move;
  host->rootMoveStarted(move, rootMovesStarted);
}

// The end of a node without a cut-off: an upper bound when no move raised alpha (at a non-PV
// node, the best score); in the bound table an exact score when one did. A stopped search
// stores nothing, its scores being incomplete.
inline void Worker::storeNoCutoff(HashKey tableKey, int depth, int ply, int alpha, int best, int q, int beta,
                                  bool pvNode) {
  if (stopped) return;
  if (params.boundTable) {
    if (pvNode && best > alpha)
      table->storeBound(tableKey, depth, Bound::Exact, toTable(best, ply));
    else
      table->storeBound(tableKey, depth, Bound::Upper, toTable(pvNode ? alpha : q, ply));
  } else if (pvNode) {
    if (best == alpha) table->storeScore(tableKey, alpha, true);
  } else if (q < beta) {
    table->storeScore(tableKey, q, true);
  }
}

// The move loop: every move in turn (searchMove), the best score and line kept, until a
// cut-off. Returns the node's score: beta after a cut-off, else the best score above alpha or
// alpha (a mate or stalemate when there is no legal move).
inline int Worker::searchMoves(NodeMoves& moves, Bitboard checkers, int side, int depth, int ply, int alpha, int beta,
                               bool pvNode, HashKey key, HashKey tableKey, int pruneFrom) {
  int best = alpha;
  int q = pvNode ? alpha : -kMate - 1;  // the best score so far; below any score at a non-PV node
  bool isFirst = true;
  for (Move move; (move = nextMove(moves, checkers, side, ply));) {
    if (ply == 0) {
      if (rootFilter && skipsAtRoot(move)) continue;
      if (!helper) rootMoveStarts(move);
    }
    bool prunable =
        moves.index >= pruneFrom && !isFirst && !move.captured() && !move.promotion() && move != killer[ply];
    makeMove(move, side);
    if (prunable && !pos.checkersOf(side ^ 1)) {
      unmakeMove(move, side);
      if (q < best) q = best;  // the moves left out are taken to stay at or below alpha
      continue;
    }
    int s = searchMove(move, side, depth, ply, best, beta, pvNode, isFirst, moves.index, checkers != 0);
    unmakeMove(move, side);

    isFirst = false;
    if (stopped || s <= q) continue;
    if (s > best) {
      table->storeMove(key, move);
      best = s;
    }
    if (s >= beta) {
      recordCutoff(move, depth, ply, s, tableKey);
      return beta;
    }
    q = s;
    if (pvNode) {
      recordPvMove(move, ply, s);
      if (s == kMateNextPly - ply) return s;  // no move can do better than mate next ply
    }
  }
  if (moves.generated && lists[ply].size == 0) return checkers ? ply - kMate : 0;
  storeNoCutoff(tableKey, depth, ply, alpha, best, q, beta, pvNode);
  return best;
}

// Principal variation search. A PV node searches its first move with the full window and
// collects the line in pvTable; the other moves, and every non-PV node, get a null window
// first. A cut-off returns beta, a node where no move beats alpha returns alpha. The steps:
// the draw rules, the table probe, the null move, the first move (internal deepening finds
// one), the move loop with its cut-off bookkeeping.
int Worker::search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                   bool nullAllowed) {
  pvLength[ply] = ply;
  int m = side ? -pos.material : pos.material;
  if (ply == kMaxPly - 1) return eval(side) + m;
  ++nodes;
  pollNode();
  if (stopped) return 0;

  HashKey key = pos.keyFor(side);
  int result;
  if (ply > 0 && drawOrOutOfReach(checkers, side, ply, key, alpha, beta, result)) return result;
  if (depth == 0) return quiesce(checkers, side, ply, alpha, beta);
  pos.keyHistory[pos.gamePly & kRingMask] = key;  // this position in the repetition record, for the nodes below

  HashKey tableKey;
  int estimate = m;
  if (tableCuts(checkers, side, depth, ply, alpha, beta, pvNode, key, tableKey, estimate, nullAllowed, result))
    return result;
  if (nullMoveCuts(checkers, side, depth, ply, alpha, beta, pvNode, nullAllowed, estimate, tableKey)) return beta;

  NodeMoves moves;
  moves.first = firstMove(checkers, side, depth, ply, alpha, beta, pvNode, key);
  // The first move is not searched again in its place in the list, except at the root.
  moves.skip = ply == 0 ? kNoMove : moves.first;
  int pruneFrom = pruningIndex(checkers, depth, alpha, pvNode, estimate);
  return searchMoves(moves, checkers, side, depth, ply, alpha, beta, pvNode, key, tableKey, pruneFrom);
}

}  // namespace quandrel
