// The classic search's nodes (search/classic.h).
#include "search/search.h"

#include "search/classic.h"
#include "search/hash.h"
#include "search/ordering.h"

namespace quandrel {

void ClassicWorker::ageOrdering() {
  for (int k = 0; k < kKillerSlots - 1; k++) killer[k] = killer[k + 1];
  for (int& h : history) h = 0;
}

void ClassicWorker::clearHistory() {
  for (Move& k : killer) k = kNoMove;
  for (int& h : history) h = 0;
}

int ClassicWorker::searchIteration(Bitboard checkers, int side, int depth) {
  return search(checkers, side, depth, 0, -kMate, kMate, true, false);
}

int ClassicWorker::staticScore(int side) { return eval(side) + (side ? -pos.material : pos.material); }

int ClassicWorker::quiescenceScore(int side) { return quiesce(0, side, 1, -kMate, kMate); }

// The score table's verdict on a node, before its moves are searched: a stored bound that
// decides the window ends the node (true, with its score in result); otherwise the stored score
// replaces the estimate for the null move, and an upper bound forbids the null move.
inline bool ClassicWorker::probeTable(HashKey tableKey, int alpha, int beta, int& estimate, bool& nullAllowed,
                                      int& result) {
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
inline bool ClassicWorker::nullMoveCuts(Bitboard checkers, int side, int depth, int ply, int alpha, int beta,
                                        bool pvNode, bool nullAllowed, int estimate, HashKey tableKey) {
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
inline Move ClassicWorker::firstMove(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                                     HashKey key) {
  if (ply == 0) return rootFirstMove(side, depth);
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
inline int ClassicWorker::searchMove(Move move, int side, int depth, int ply, int best, int beta, bool pvNode,
                                     bool isFirst, int index) {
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
inline void ClassicWorker::recordCutoff(Move move, int ply, int score, HashKey tableKey) {
  if (!move.captured()) {
    killer[ply] = move;
    history[move.squares()]++;
  }
  table->storeScore(tableKey, score, false);
}

// The next move of the node: the first move, then the list (generated when it is first needed)
// in the order of pickMove, without the first move again. kNoMove after the last one, and when
// the node has no legal move (the list is then empty).
inline Move ClassicWorker::nextMove(NodeMoves& moves, Bitboard checkers, int side, int ply) {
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
  }
  for (;;) {
    if (moves.index + 1 == list.size) return kNoMove;
    moves.index++;
    Move m = pickMove(*this, list.moves, moveScores[ply], list.size, moves.index, ply);
    if (m != moves.skip) return m;
  }
}

// The end of a node without a cut-off: an upper bound when no move raised alpha (at a non-PV
// node, the best score). A stopped search stores nothing, its scores being incomplete.
inline void ClassicWorker::storeNoCutoff(HashKey tableKey, int alpha, int best, int q, int beta, bool pvNode) {
  if (stopped) return;
  if (pvNode) {
    if (best == alpha) table->storeScore(tableKey, alpha, true);
  } else if (q < beta) {
    table->storeScore(tableKey, q, true);
  }
}

// The move loop: every move in turn (searchMove), the best score and line kept, until a
// cut-off. Returns the node's score: beta after a cut-off, else the best score above alpha or
// alpha (a mate or stalemate when there is no legal move).
inline int ClassicWorker::searchMoves(NodeMoves& moves, Bitboard checkers, int side, int depth, int ply, int alpha,
                                      int beta, bool pvNode, HashKey key, HashKey tableKey) {
  int best = alpha;
  int q = pvNode ? alpha : -kMate - 1;  // the best score so far; below any score at a non-PV node
  bool isFirst = true;
  for (Move move; (move = nextMove(moves, checkers, side, ply));) {
    if (ply == 0) {
      if (rootFilter && skipsAtRoot(move)) continue;
      if (!helper) rootMoveStarts(move);
    }
    pos.makeMove(move, side);
    int s = searchMove(move, side, depth, ply, best, beta, pvNode, isFirst, moves.index);
    pos.unmakeMove(move, side);

    isFirst = false;
    if (stopped || s <= q) continue;
    if (s > best) {
      table->storeMove(key, move);
      best = s;
    }
    if (s >= beta) {
      recordCutoff(move, ply, s, tableKey);
      return beta;
    }
    q = s;
    if (pvNode) {
      recordPvMove(move, ply, s);
      if (s == kMateNextPly - ply) return s;  // no move can do better than mate next ply
    }
  }
  if (moves.generated && lists[ply].size == 0) return checkers ? ply - kMate : 0;
  storeNoCutoff(tableKey, alpha, best, q, beta, pvNode);
  return best;
}

// Principal variation search. A PV node searches its first move with the full window and
// collects the line in pvTable; the other moves, and every non-PV node, get a null window
// first. A cut-off returns beta, a node where no move beats alpha returns alpha. The steps:
// the draw rules, the table probe, the null move, the first move (internal deepening finds
// one), the move loop with its cut-off bookkeeping.
int ClassicWorker::search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                          bool nullAllowed) {
  pvLength[ply] = ply;
  int m = side ? -pos.material : pos.material;
  if (ply == kMaxPly - 1) return eval(side) + m;
  ++nodes;
  pollNode();
  if (stopped) return 0;

  HashKey key = pos.keyFor(side);
  int result;
  if (ply > 0 && drawn(checkers, side, ply, key, result)) return result;
  if (depth == 0) return quiesce(checkers, side, ply, alpha, beta);
  pos.keyHistory[pos.gamePly & kRingMask] = key;  // this position in the repetition record, for the nodes below

  HashKey tableKey = pos.depthKeyFor(side, depth);
  int estimate = m;
  if (probeTable(tableKey, alpha, beta, estimate, nullAllowed, result)) return result;
  if (nullMoveCuts(checkers, side, depth, ply, alpha, beta, pvNode, nullAllowed, estimate, tableKey)) return beta;

  NodeMoves moves;
  moves.first = firstMove(checkers, side, depth, ply, alpha, beta, pvNode, key);
  // The first move is not searched again in its place in the list, except at the root.
  moves.skip = ply == 0 ? kNoMove : moves.first;
  return searchMoves(moves, checkers, side, depth, ply, alpha, beta, pvNode, key, tableKey);
}

}  // namespace quandrel
