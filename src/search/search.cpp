#include "search/search.h"

#include "eval/eval.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/think.h"

namespace quandrel {

SearchThread mainSearch;
Position& game = mainSearch;
std::atomic<bool> helpersStop{false};
std::atomic<int> mainIteration{0};
bool searchReadsInput = true;
int rootMoveCount;
int rootMovesStarted;
Move rootMoveCurrent;

void ageOrdering(SearchThread& t) {
  for (int k = 0; k < kKillerSlots - 1; k++) t.killer[k] = t.killer[k + 1];
  for (int& h : t.historyTable) h = 0;
}

Move SearchThread::tableMove(HashKey key, int side) {
  Move m = probeMove(key);
  return m && isLegalMove(m, side) ? m : kNoMove;
}

Move legalPvMove(SearchThread& t, int side, int i) {
  t.generateMoves(t.checkersOf(side), side, t.lists[0]);
  Move m = t.pvTable[0][i];
  return m && t.lists[0].contains(m) ? m : kNoMove;
}

int nullReduction(int depth, int margin) {
  static constexpr int thresholds[7] = {13, 43, 149, 519, 1809, 6311, 22027};
  int n = 0;
  if (margin >= 4) {
    n = 1;
    for (int t : thresholds) n += t <= margin;
  }
  int r = (depth + n + 10) / 4;
  return r > depth ? depth : r;
}

namespace {
// A first root move scoring kRootScoreDrop below the last iteration's score keeps the search
// past the soft time limit (noabort), until a root move comes within kRootScoreRecovered of it.
constexpr int kRootScoreDrop = 40;
constexpr int kRootScoreRecovered = 19;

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

void SearchThread::poll() {
  if (helper) {
    shownNodes.store(nodes, std::memory_order_relaxed);
    shownQnodes.store(qnodes, std::memory_order_relaxed);
    if (helpersStop.load(std::memory_order_relaxed)) sabort = 1;
    return;
  }
  const SearchLimits& limits = searchLimits;
  // The first iteration always completes, so that there is a move to play.
  if (iteration <= 1 && !limits.ponder) return;
  std::int64_t elapsed = searchHost->nowMs() - limits.start;
  // An analysis has no clock: it runs until the host ends it.
  if (!limits.ponder && !limits.infinite && (elapsed > limits.hard || (elapsed > limits.soft && !noabort))) sabort = 1;
  if (limits.nodes && nodes + qnodes >= limits.nodes) sabort = 1;
  if (searchReadsInput) sabort = searchHost->stopNow(sabort != 0) ? 1 : 0;
}

// Principal variation search. A PV node searches its first move with the full window and
// collects the line in pvTable; the other moves, and every non-PV node, get a null window
// first. A cut-off returns beta, a node where no move beats alpha returns alpha. The score
// table is keyed with the remaining depth, the move table only with the position.
int SearchThread::search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                         bool nullAllowed) {
  pvlength[ply] = ply;
  int m = side ? -material : material;
  if (ply == kMaxPly - 1) return eval(side) + m;
  ++nodes;
  pollNode();
  if (sabort) return 0;

  HashKey key = keyFor(side);
  if (ply > 0) {
    // A mate given on the hundredth half-move wins: the fifty-move rule yields to it.
    Draw draw = isDraw(key, 1);
    if (draw == Draw::Fifty && checkers && isMated(checkers, side, lists[ply])) return ply - kMate;
    if (draw != Draw::None) return 0;
  }
  if (depth == 0) return quiesce(checkers, side, ply, alpha, beta);
  keyHistory[gamePly & kRingMask] = key;  // this position in the repetition record, for the nodes below

  HashKey hb = depthKeyFor(side, depth);
  int e = m, v;
  bool upper;
  // A stored bound that decides the window returns at once; otherwise it replaces the material
  // as the estimate for the null move, and an upper bound forbids the null move.
  if (probeScore(hb, v, upper)) {
    if (upper) {
      if (alpha >= v) return alpha;
      nullAllowed = false;
    } else if (v >= beta) {
      return beta;
    }
    e = v;
  }

  // Null move; against zugzwang only with two pieces besides the king that are neither pawns nor pinned.
  if (!pvNode && !checkers && nullAllowed && depth >= 2 &&
      bitcnt(colors[side] & ~pieces[PAWN] & ~pinnedOf(side)) >= 3) {
    nullTries++;
    int R = nullReduction(depth, e - beta);
    int savedEnPassant = makeNullMove();
    int s = -search(0, side ^ 1, depth - R, ply + 1, -beta, -alpha, false, false);
    unmakeNullMove(savedEnPassant);
    if (!sabort && s >= beta) {
      storeScore(hb, s, false);
      return beta;
    }
  }

  // The first move tried: at the root the previous iteration's best move, elsewhere the
  // table's move, which internal iterative deepening (3 plies shallower) finds when missing
  // and the depth is above 3.
  Move first, skip;
  if (ply == 0) {
    first = legalPvMove(*this, side, 0);
    skip = kNoMove;
    if (!helper) {
      rootMoveCount = lists[0].size;
      rootMovesStarted = 0;
      mainIteration.store(depth, std::memory_order_relaxed);
    }
  } else {
    first = tableMove(key, side);
    if (!first && depth > 3) {
      search(checkers, side, depth - 3, ply, alpha, beta, pvNode, false);
      first = tableMove(key, side);
    }
    skip = first;
  }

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
        generateMoves(checkers, side, list);
        generated = true;
        if (list.size == 0) return checkers ? ply - kMate : 0;
      }
      if (i + 1 == list.size) break;
      i++;
      move = pickMove(*this, list.moves, moveScores[ply], list.size, i, ply);
      if (move == skip) continue;
    }

    if (ply == 0 && !helper) {
      rootMovesStarted++;
      rootMoveCurrent = move;
    }
    makeMove(move, side);
    Bitboard cc = checkersOf(side ^ 1);
    int ext = 0;  // check extension, or a reduction of late quiet moves at non-PV nodes
    if (cc) {
      ext = 1;
    } else if (depth >= 3 && i >= 4 && !pvNode && reducible(move)) {
      ext = -1;
      reducedMoves++;
    }
    int d = depth - 1 + ext;
    int s;
    if (isFirst && pvNode) {
      s = -search(cc, side ^ 1, d, ply + 1, -beta, -best, true, true);
      if (ply == 0) noabort = iteration > 1 && s < rootScore[iteration - 1] - kRootScoreDrop;
    } else {
      s = -search(cc, side ^ 1, d, ply + 1, -best - 1, -best, false, true);
      // A reduced move that beats best is searched again at full depth, a PV node's move
      // inside the window again with the full window.
      if (s > best && ext == -1) s = -search(cc, side ^ 1, depth - 1, ply + 1, -best - 1, -best, false, true);
      if (s > best && s < beta && pvNode) s = -search(cc, side ^ 1, d, ply + 1, -beta, -best, true, true);
    }
    unmakeMove(move, side);

    isFirst = false;
    if (sabort) continue;
    if (s <= q) continue;
    if (s > best) {
      storeMove(key, move);
      best = s;
    }
    if (s >= beta) {
      if (!move.captured()) {
        killer[ply] = move;
        historyTable[move.squares()]++;
      }
      storeScore(hb, s, false);
      return beta;
    }
    q = s;
    if (pvNode) {
      pvTable[ply][ply] = move;
      for (int k = ply + 1; k < pvlength[ply + 1]; k++) pvTable[ply][k] = pvTable[ply + 1][k];
      pvlength[ply] = pvlength[ply + 1];
      if (ply == 0 && iteration > 1 && s >= rootScore[iteration - 1] - kRootScoreRecovered) noabort = 0;
      if (s == kMateNextPly - ply) return s;  // no move can do better than mate next ply
    }
  }

  if (pvNode) {
    if (!sabort && best == alpha) storeScore(hb, alpha, true);
  } else if (!sabort && q < beta) {
    storeScore(hb, q, true);
  }
  return best;
}

}  // namespace quandrel
