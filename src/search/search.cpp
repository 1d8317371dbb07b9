#include "search/search.h"

#include "board/movegen.h"
#include "eval/eval.h"
#include "protocol/control.h"
#include "protocol/input.h"
#include "search/draw.h"
#include "search/hash.h"
#include "search/ordering.h"

namespace quandrel {

Move pvTable[64][64];
int pvlength[64];
NodeCount nodes;
NodeCount qnodes;
int sabort;
int noabort;
NodeCount nullTries;
NodeCount reducedMoves;
bool searchReadsInput = true;
int rootMoveCount;
int rootMovesStarted;
Move rootMoveCurrent;

Move killer[128];
int historyTable[4096];

void ageOrdering() {
  for (int k = 0; k < 127; k++) killer[k] = killer[k + 1];
  for (int& h : historyTable) h = 0;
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
inline bool reducible(Move m) {
  if (CAP(m) || PROM(m)) return false;
  if (PIECE(m) == PAWN) {
    int rank = TO(m) >> 3;
    if (rank <= 1 || rank >= 6) return false;
  }
  return true;
}

}  // namespace

void pollClockAndInput() {
  // The first iteration always completes, so that there is a move to play.
  if (iteration <= 1 && !pondering) return;
  std::int64_t elapsed = currentTimeMs() - starttime;
  // An analysis has no clock: it runs until a line from the front end ends it.
  if (!pondering && !analyzeMode && (elapsed > maxtime || (elapsed > searchtime && !noabort))) sabort = 1;
  if (searchReadsInput && bioskey()) sabort = inputPondering();
}

int search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed) {
  pvlength[ply] = ply;
  int m = side ? -mat : mat;
  if (ply == 63) return eval(side) + m;
  ++nodes;
  pollNode();
  if (sabort) return 0;

  HashKey key = HASHP(side);
  if (ply > 0) {
    // A mate given on the hundredth half-move wins: the fifty-move rule yields to it.
    int draw = isDraw(key, 1);
    if (draw == DRAW_FIFTY && checkers && isMated(checkers, side, ply)) return ply - 32000;
    if (draw) return 0;
  }
  if (depth == 0) return quiesce(checkers, side, ply, alpha, beta);
  hstack[count & kRingMask] = key;

  HashKey hb = HASHB(side, depth);
  int e = m, v;
  bool upper;
  if (probeScore(hb, v, upper)) {
    if (upper) {
      if (alpha >= v) return alpha;
      nullAllowed = false;
    } else if (v >= beta) {
      return beta;
    }
    e = v;
  }

  if (!pvNode && !checkers && nullAllowed && depth >= 2 &&
      bitcnt(colorb[side] & ~pieceb[PAWN] & ~pinnedPieces(kingpos[side], side ^ 1)) >= 3) {
    nullTries++;
    int R = nullReduction(depth, e - beta);
    int savedFlags = flags, savedCount = count;
    flags &= 0x3c0;
    count = nextCount(count);
    int s = -search(0, side ^ 1, depth - R, ply + 1, -beta, -alpha, false, false);
    flags = savedFlags;
    count = savedCount;
    if (!sabort && s >= beta) {
      storeScore(hb, s, false);
      return beta;
    }
  }

  Move first, skip;
  if (ply == 0) {
    first = legalPvMove(side, 0);
    skip = 0;
    rootMoveCount = movenum[0];
    rootMovesStarted = 0;
  } else {
    first = probeMove(key);
    if (!first && depth > 3) {
      search(checkers, side, depth - 3, ply, alpha, beta, pvNode, false);
      first = probeMove(key);
    }
    skip = first;
  }

  int best = alpha;
  int q = pvNode ? alpha : -32001;
  bool isFirst = true, generated = false;
  int i = -1;
  for (;;) {
    Move move;
    if (first) {
      move = first;
      first = 0;
    } else {
      if (!generated) {
        generateMoves(checkers, side, ply);
        generated = true;
        if (movenum[ply] == 0) return checkers ? ply - 32000 : 0;
      }
      if (i + 1 == movenum[ply]) break;
      i++;
      move = pickMove(movelist[ply], movenum[ply], i, ply);
      if (move == skip) continue;
    }

    if (ply == 0) {
      rootMovesStarted++;
      rootMoveCurrent = move;
    }
    makeMove(move, side);
    Bitboard cc = battacked(kingpos[side ^ 1], side ^ 1);
    int ext = 0;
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
      if (ply == 0) noabort = iteration > 1 && s < rootScore[iteration - 1] - 40;
    } else {
      s = -search(cc, side ^ 1, d, ply + 1, -best - 1, -best, false, true);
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
      if (!CAP(move)) {
        killer[ply] = move;
        historyTable[move & 4095]++;
      }
      storeScore(hb, s, false);
      return beta;
    }
    q = s;
    if (pvNode) {
      pvTable[ply][ply] = move;
      for (int k = ply + 1; k < pvlength[ply + 1]; k++) pvTable[ply][k] = pvTable[ply + 1][k];
      pvlength[ply] = pvlength[ply + 1];
      if (ply == 0 && iteration > 1 && s >= rootScore[iteration - 1] - 19) noabort = 0;
      if (s == 31999 - ply) return s;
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
