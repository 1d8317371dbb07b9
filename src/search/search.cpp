#include "search/search.h"

#include "eval/eval.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/think.h"

namespace quandrel {

void Worker::ageOrdering() {
  for (int k = 0; k < kKillerSlots - 1; k++) killer[k] = killer[k + 1];
  for (int& h : history) h = 0;
}

void Worker::forgetRootMove() { pvTable[0][0] = kNoMove; }

void Worker::resetCounters() {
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

// The null move: the side passes, and when the search of the opponent's move, R plies
// shallower, still fails high, the node is taken to fail high too (stored as a lower bound).
// Left out at PV nodes, in check, below nullMinDepth and with too few pos.pieces (zugzwang).
inline bool Worker::nullMoveCuts(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                                 bool nullAllowed, int estimate, HashKey tableKey) {
  if (pvNode || checkers || !nullAllowed || depth < params.nullMinDepth ||
      bitcnt(pos.colors[side] & ~pos.pieces[PAWN] & ~pos.pinnedOf(side)) < params.nullMinPieces)
    return false;
  nullTries++;
  int R = nullReduction(params, depth, estimate - beta);
  int savedEnPassant = pos.makeNullMove();
  int s = -search(0, side ^ 1, depth - R, ply + 1, -beta, -alpha, false, false);
  pos.unmakeNullMove(savedEnPassant);
  if (stopped || s < beta) return false;
  table->storeScore(tableKey, s, false);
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
                              int index) {
  Bitboard cc = pos.checkersOf(side ^ 1);
  int ext = 0;
  if (cc) {
    ext = params.checkExtension;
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
    if (s > best && ext == -1) s = -search(cc, side ^ 1, depth - 1, ply + 1, -best - 1, -best, false, true);
    if (s > best && s < beta && pvNode) s = -search(cc, side ^ 1, d, ply + 1, -beta, -best, true, true);
  }
  return s;
}

// A cut-off: a quiet move becomes the killer of its ply and counts in the history; the score
// is stored as a lower bound.
inline void Worker::recordCutoff(Move move, int ply, int score, HashKey tableKey) {
  if (!move.captured()) {
    killer[ply] = move;
    history[move.squares()]++;
  }
  table->storeScore(tableKey, score, false);
}

// A new best move of a PV node: its line is the move and the line below it.
inline void Worker::recordPvMove(Move move, int ply, int score) {
  pvTable[ply][ply] = move;
  for (int k = ply + 1; k < pvLength[ply + 1]; k++) pvTable[ply][k] = pvTable[ply + 1][k];
  pvLength[ply] = pvLength[ply + 1];
  if (ply == 0 && iteration > 1 && score >= rootScore[iteration - 1] - params.rootScoreRecovered) rootScoreFell = 0;
}

// Principal variation search. A PV node searches its first move with the full window and
// collects the line in pvTable; the other moves, and every non-PV node, get a null window
// first. A cut-off returns beta, a node where no move beats alpha returns alpha. The score
// table is keyed with the remaining depth, the move table only with the position.
int Worker::search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                   bool nullAllowed) {
  pvLength[ply] = ply;
  int m = side ? -pos.material : pos.material;
  if (ply == kMaxPly - 1) return eval(side) + m;
  ++nodes;
  pollNode();
  if (stopped) return 0;

  HashKey key = pos.keyFor(side);
  if (ply > 0) {
    // A mate given on the hundredth half-move wins: the fifty-move rule yields to it.
    Draw draw = pos.isDraw(key, 1);
    if (draw == Draw::Fifty && checkers && pos.isMated(checkers, side, lists[ply])) return ply - kMate;
    if (draw != Draw::None) return 0;
  }
  if (depth == 0) return quiesce(checkers, side, ply, alpha, beta);
  pos.keyHistory[pos.gamePly & kRingMask] = key;  // this position in the repetition record, for the nodes below

  HashKey hb = pos.depthKeyFor(side, depth);
  int estimate = m, result;
  if (probeTable(hb, alpha, beta, estimate, nullAllowed, result)) return result;
  if (nullMoveCuts(checkers, side, depth, ply, alpha, beta, pvNode, nullAllowed, estimate, hb)) return beta;

  Move first = firstMove(checkers, side, depth, ply, alpha, beta, pvNode, key);
  // The first move is not searched again in its place in the list, except at the root.
  Move skip = ply == 0 ? kNoMove : first;

  // The move loop: the first move, then the list in the order of pickMove.
  int best = alpha;
  int q = pvNode ? alpha : -kMate - 1;  // the best score so far; below any score at a non-PV node
  bool isFirst = true, generated = false;
  int i = -1;
  for (;;) {
    Move move;
    if (first) {
      move = first;
      first = kNoMove;
    } else {
      MoveList& list = lists[ply];
      if (!generated) {
        pos.generateMoves(checkers, side, list);
        generated = true;
        if (list.size == 0) return checkers ? ply - kMate : 0;
      }
      if (i + 1 == list.size) break;
      i++;
      move = pickMove(*this, list.moves, moveScores[ply], list.size, i, ply);
      if (move == skip) continue;
    }

    if (ply == 0) {
      if (rootFilter && skipsAtRoot(move)) continue;
      if (!helper) {
        rootMovesStarted++;
        rootMoveCurrent = move;
        host->rootMoveStarted(move, rootMovesStarted);
      }
    }
    pos.makeMove(move, side);
    int s = searchMove(move, side, depth, ply, best, beta, pvNode, isFirst, i);
    pos.unmakeMove(move, side);

    isFirst = false;
    if (stopped) continue;
    if (s <= q) continue;
    if (s > best) {
      table->storeMove(key, move);
      best = s;
    }
    if (s >= beta) {
      recordCutoff(move, ply, s, hb);
      return beta;
    }
    q = s;
    if (pvNode) {
      recordPvMove(move, ply, s);
      if (s == kMateNextPly - ply) return s;  // no move can do better than mate next ply
    }
  }

  // No cut-off: an upper bound when no move raised alpha (at a non-PV node, the best score).
  if (pvNode) {
    if (!stopped && best == alpha) table->storeScore(hb, alpha, true);
  } else if (!stopped && q < beta) {
    table->storeScore(hb, q, true);
  }
  return best;
}

}  // namespace quandrel
