#include "eval/strong_eval.h"

#include "eval/eval.h"
#include "eval/strong_weights.h"

namespace quandrel {

const StrongWeights& builtinStrongWeights() { return kStrongWeights; }

namespace {

using namespace weights;

constexpr Bitboard kFileA = 0x0101010101010101ULL;
constexpr Bitboard kFileH = kFileA << 7;
constexpr Bitboard kRank1 = 0xFFULL;

constexpr Bitboard fileMask(int f) { return kFileA << f; }
constexpr Bitboard adjacentFiles(int f) { return (f > 0 ? fileMask(f - 1) : 0) | (f < 7 ? fileMask(f + 1) : 0); }

// The piece tables' index of a piece code, and its phase and attack units.
constexpr int kTableOf[8] = {0, 0, 1, 5, 0, 2, 3, 4};
constexpr int kPhaseOf[8] = {0, 0, 1, 0, 0, 1, 2, 4};
constexpr int kAttackUnits[8] = {0, 0, 2, 0, 0, 2, 3, 5};

inline int relativeRank(int c, int s) { return c == WHITE ? rankOf(s) : 7 - rankOf(s); }
// Mirrors by colour and folds the files, so both sides and both wings share 32 entries: White's g1
// gives rank 0, file 6 folded to 1, index 1, and Black's g8 gives 1 as well.
inline int tableSquare(int c, int s) {
  int f = fileOf(s);
  return relativeRank(c, s) * 4 + (f < 4 ? f : 7 - f);
}
// The number of king steps between two squares: the larger of the file and rank differences.
inline int distance(int a, int b) {
  int df = fileOf(a) - fileOf(b), dr = rankOf(a) - rankOf(b);
  if (df < 0) df = -df;
  if (dr < 0) dr = -dr;
  return df > dr ? df : dr;
}
// A shift carries a pawn on the edge file round to the opposite edge, so the file it would land on
// is masked out: h2 shifted by 9 would reach a4.
inline Bitboard pawnAttacks(int c, Bitboard p) {
  return c == WHITE ? ((p << 9) & ~kFileA) | ((p << 7) & ~kFileH) : ((p >> 7) & ~kFileA) | ((p >> 9) & ~kFileH);
}
// b must not be empty, since __builtin_clzll is undefined for 0.
inline int highestBit(Bitboard b) { return 63 - __builtin_clzll(b); }

// Sums the weighted counts, White's less Black's; with kTrace also writes the counts.
template <bool kTrace>
struct Sum {
  const EvalScore* w;
  StrongTrace* trace;
  int mg = 0, eg = 0;
  // Black's counts are negated here, so callers pass plain positive counts for either colour. The
  // trace pointer is touched only when kTrace is set and may be null otherwise.
  void add(int index, int c, int n) {
    if (c == BLACK) n = -n;
    mg += n * w[index].mg;
    eg += n * w[index].eg;
    if constexpr (kTrace) trace->count[index] = static_cast<std::int16_t>(trace->count[index] + n);
  }
};

// The terms of the pawns alone: their squares, structure and the passed pawns' rank bonus.
template <bool kTrace>
void pawnTerms(const Position& pos, Sum<kTrace>& sum, Bitboard& passedOut) {
  // Reads nothing but the pawns' bitboards and fixed tables. The pawn table depends on this,
  // because its slots are compared by pawns alone; a term that looks at kings or pieces belongs in
  // evaluate.
  Bitboard passed = 0;
  for (int c : {WHITE, BLACK}) {
    Bitboard own = pos.pieces[PAWN] & pos.colors[c];
    Bitboard enemy = pos.pieces[PAWN] & pos.colors[c ^ 1];
    Bitboard guarded = pawnAttacks(c, own);
    for (Bitboard b = own; b;) {
      int s = popLsb(b);
      int f = fileOf(s), rr = relativeRank(c, s);
      sum.add(kSquares + tableSquare(c, s), c, 1);
      if (pawnfile[c][s] & own) sum.add(kDoubledPawn, c, 1);
      if (guarded & BIT[s]) sum.add(kDefendedPawn, c, 1);
      Bitboard beside = own & adjacentFiles(f);
      if (!beside) {
        sum.add(kIsolatedPawn, c, 1);
      } else {
        // Own pawns beside it on its rank or behind it.
        Bitboard below = (1ULL << (8 * rankOf(s))) - 1;  // the ranks below the pawn's
        // For White the ranks up to and including the pawn's own, for Black its own rank and those
        // above. A pawn on the fourth rank (rankOf 3) has the low 24 bits in below.
        Bitboard behind = c == WHITE ? below | (kRank1 << (8 * rankOf(s))) : ~below;
        int front = c == WHITE ? s + 8 : s - 8;
        // The squares a pawn would attack from front are those from which an enemy pawn attacks
        // front, so one lookup finds the guards. front stays on the board because no pawn stands
        // on its last rank.
        if (!(beside & behind) && (pcaps[c][front] & enemy)) sum.add(kBackwardPawn, c, 1);
      }
      if (!(pawnfree[c][s] & enemy) && !(pawnfile[c][s] & own)) {
        passed |= BIT[s];
        sum.add(kPassedRank + rr, c, 1);
      }
    }
  }
  passedOut = passed;
}

// The scale of the endgame part: drawish material without pawns on the side ahead, and
// bishops of opposite colours.
int endgameScale(const Position& pos, int eg) {
  // eg is White's view, so its sign names the side ahead. At 0 the choice does not alter the
  // score, as the scale multiplies 0.
  int strong = eg > 0 ? WHITE : BLACK, weak = strong ^ 1;
  auto count = [&](int c, int p) { return bitcnt(pos.colors[c] & pos.pieces[p]); };
  auto pieceMaterial = [&](int c) {
    return 3 * (count(c, KNIGHT) + count(c, BISHOP)) + 5 * count(c, ROOK) + 9 * count(c, QUEEN);
  };
  int strongMaterial = pieceMaterial(strong), weakMaterial = pieceMaterial(weak);
  if (!count(strong, PAWN)) {
    if (strongMaterial <= 3) return 0;  // a minor piece or nothing cannot mate
    if (strongMaterial == 6 && count(strong, KNIGHT) == 2 && !weakMaterial && !count(weak, PAWN)) return 0;
    // Reached without pawns on the side ahead. Rook against bishop is 5 - 3 = 2 and rook and
    // bishop against rook 8 - 5 = 3, both cut to a quarter; queen against rook is 9 - 5 = 4 and is
    // not.
    if (strongMaterial - weakMaterial <= 3) return 16;  // a rook against a minor piece, and the like
  }
  Bitboard bishops = pos.pieces[BISHOP];
  // With exactly two bishops on the board, the two tests agree only when one stands on each
  // colour. With no other pieces the scale is a half, with more pieces three quarters.
  if (count(WHITE, BISHOP) == 1 && count(BLACK, BISHOP) == 1 &&
      ((bishops & kDarkSquares) != 0) == ((bishops & ~kDarkSquares) != 0)) {
    if (strongMaterial == 3 && weakMaterial == 3) return 32;
    return 48;
  }
  return kScaleFull;
}

// The pawn terms, through the worker's table when there is one (not while tracing: the
// tuner wants the counts). Returns the passed pawns.
template <bool kTrace>
Bitboard cachedPawnTerms(const Position& pos, Sum<kTrace>& sum, PawnTable* table) {
  Bitboard passed;
  if (kTrace || !table) {
    pawnTerms(pos, sum, passed);
    return passed;
  }
  Bitboard wp = pos.pieces[PAWN] & pos.colors[WHITE], bp = pos.pieces[PAWN] & pos.colors[BLACK];
  std::uint64_t h = (wp * 0x9E3779B97F4A7C15ULL) ^ ((bp + 1) * 0xC2B2AE3D27D4EB4FULL);
  PawnEntry& e = table->entries[h >> (64 - PawnTable::kBits)];
  if (e.pawns[WHITE] != wp || e.pawns[BLACK] != bp) {
    Sum<kTrace> pawnSum{sum.w, sum.trace};
    pawnTerms(pos, pawnSum, e.passed);
    e.pawns[WHITE] = wp;
    e.pawns[BLACK] = bp;
    e.mg = pawnSum.mg;
    e.eg = pawnSum.eg;
  }
  sum.mg = e.mg;
  sum.eg = e.eg;
  return e.passed;
}

// One side's view of the board, for its pieces' terms.
struct SideView {
  int c;                // the side
  Bitboard own, enemy;  // the two sides' men
  Bitboard ownPawns, enemyPawns, allPawns, occ;
  Bitboard area;  // the squares its mobility counts: neither its own nor attacked by enemy pawns
  int king, enemyKing;
  Bitboard zone;  // the enemy king's square and its neighbours

  SideView(const Position& pos, int side) : c(side) {
    int o = c ^ 1;
    own = pos.colors[c];
    enemy = pos.colors[o];
    allPawns = pos.pieces[PAWN];
    ownPawns = allPawns & own;
    enemyPawns = allPawns & enemy;
    occ = pos.occupied();
    area = ~own & ~pawnAttacks(o, enemyPawns);
    king = pos.kingSquare[c];
    enemyKing = pos.kingSquare[o];
    zone = kmoves[enemyKing] | BIT[enemyKing];
  }
};

// A rook's file (open, or without own pawns) and the seventh rank.
template <bool kTrace>
void rookTerms(const SideView& v, int s, Sum<kTrace>& sum) {
  Bitboard file = fileMask(fileOf(s));
  if (!(file & v.allPawns))
    sum.add(kRookOpenFile, v.c, 1);
  else if (!(file & v.ownPawns))
    sum.add(kRookHalfOpenFile, v.c, 1);
  if (relativeRank(v.c, s) == 6) {
    Bitboard seventh = kRank1 << (8 * rankOf(s));
    if (relativeRank(v.c, v.enemyKing) == 7 || (seventh & v.enemyPawns)) sum.add(kRookSeventh, v.c, 1);
  }
}

// The mobility of a piece of type p on s (with its rook terms); returns its attacks.
template <bool kTrace>
Bitboard mobilityTerms(const SideView& v, int p, int s, Sum<kTrace>& sum) {
  Bitboard att;
  switch (p) {
    case KNIGHT:
      att = nmoves[s];
      sum.add(kKnightMobility + bitcnt(att & v.area), v.c, 1);
      break;
    case BISHOP:
      att = bishopAttacks(s, v.occ);
      sum.add(kBishopMobility + bitcnt(att & v.area), v.c, 1);
      break;
    case ROOK:
      att = rookAttacks(s, v.occ);
      sum.add(kRookMobility + bitcnt(att & v.area), v.c, 1);
      rookTerms(v, s, sum);
      break;
    default:
      att = queenAttacks(s, v.occ);
      sum.add(kQueenMobility + bitcnt(att & v.area), v.c, 1);
      break;
  }
  return att;
}

// The side's pieces other than pawns and king: material, squares, mobility, the pressure on
// the enemy king, the bishop pair. Returns the phase they add.
template <bool kTrace>
int pieceTerms(const Position& pos, const SideView& v, Sum<kTrace>& sum) {
  int phase = 0, attackers = 0, units = 0;
  for (int p : {KNIGHT, BISHOP, ROOK, QUEEN}) {
    for (Bitboard b = v.own & pos.pieces[p]; b;) {
      int s = popLsb(b);
      phase += kPhaseOf[p];
      sum.add(kMaterial + kTableOf[p], v.c, 1);
      sum.add(kSquares + 32 * kTableOf[p] + tableSquare(v.c, s), v.c, 1);
      Bitboard att = mobilityTerms(v, p, s, sum);
      if (att & v.zone) {
        attackers++;
        units += kAttackUnits[p] + bitcnt(att & v.zone) / 2;
      }
    }
  }
  if (bitcnt(v.own & pos.pieces[BISHOP]) >= 2) sum.add(kBishopPair, v.c, 1);
  if (attackers >= 2) sum.add(kKingAttack + (units < kKingAttackUnits ? units : kKingAttackUnits - 1), v.c, 1);
  return phase;
}

// The king: its square and, on its file and beside it, the nearest own pawn in front of it.
template <bool kTrace>
void kingTerms(const SideView& v, Sum<kTrace>& sum) {
  int c = v.c, king = v.king;
  sum.add(kSquares + 160 + tableSquare(c, king), c, 1);
  int kf = fileOf(king), kr = rankOf(king);
  Bitboard ahead = c == WHITE ? (kr < 7 ? ~0ULL << (8 * (kr + 1)) : 0) : (kr > 0 ? ~0ULL >> (8 * (8 - kr)) : 0);
  for (int f = kf > 0 ? kf - 1 : 0; f <= (kf < 7 ? kf + 1 : 7); f++) {
    Bitboard shield = v.ownPawns & fileMask(f) & ahead;
    int k = 3;
    if (shield) {
      int nearest = c == WHITE ? getLowestBit(shield) : highestBit(shield);
      int d = c == WHITE ? rankOf(nearest) - kr : kr - rankOf(nearest);
      k = d >= 3 ? 2 : d - 1;
    }
    sum.add(kKingShelter + k, c, 1);
  }
}

// The side's passed pawns: the way ahead and the kings' distances.
template <bool kTrace>
void passedPawnTerms(const SideView& v, Bitboard passed, Sum<kTrace>& sum) {
  int c = v.c;
  for (Bitboard b = passed & v.ownPawns; b;) {
    int s = popLsb(b);
    int rr = relativeRank(c, s);
    if (!(pawnfile[c][s] & v.occ)) sum.add(kPassedFreePath + rr, c, 1);
    if (rr >= 2) {
      int next = c == WHITE ? s + 8 : s - 8;
      sum.add(kPassedOwnKing, c, distance(v.king, next) * (rr - 1));
      sum.add(kPassedEnemyKing, c, distance(v.enemyKing, next) * (rr - 1));
    }
  }
}

template <bool kTrace>
int evaluate(const Position& pos, int side, const EvalScore* w, PawnTable* table, StrongTrace* trace) {
  Sum<kTrace> sum{w, trace};
  Bitboard passed = cachedPawnTerms(pos, sum, table);
  int phase = 0;
  for (int c : {WHITE, BLACK}) {
    SideView v(pos, c);
    sum.add(kMaterial, c, bitcnt(v.ownPawns));
    phase += pieceTerms(pos, v, sum);
    Bitboard threatened = pawnAttacks(c, v.ownPawns) & v.enemy & ~v.allPawns & ~pos.pieces[KING];
    if (threatened) sum.add(kPawnThreat, c, bitcnt(threatened));
    kingTerms(v, sum);
    passedPawnTerms(v, passed, sum);
  }
  sum.add(kTempo, side, 1);

  if (phase > kPhaseMax) phase = kPhaseMax;
  int scale = endgameScale(pos, sum.eg);
  if constexpr (kTrace) {
    trace->phase = phase;
    trace->scale = scale;
  }
  int eg = sum.eg * scale / kScaleFull;
  int score = (sum.mg * phase + eg * (kPhaseMax - phase)) / kPhaseMax;
  return side == WHITE ? score : -score;
}

}  // namespace

// Entries hold sums already multiplied by kStrongWeights and are not marked with their weights, so
// a table must not be used with others. The call writes to pawns without a lock.
int strongEval(const Position& pos, int side, PawnTable& pawns) {
  return evaluate<false>(pos, side, kStrongWeights.w, &pawns, nullptr);
}

int strongEval(const Position& pos, int side) { return evaluate<false>(pos, side, kStrongWeights.w, nullptr, nullptr); }

int strongEval(const Position& pos, int side, const StrongWeights& w, StrongTrace* trace) {
  if (!trace) return evaluate<false>(pos, side, w.w, nullptr, nullptr);
  // Sum adds to the counts, so leftovers from an earlier position would mix in.
  for (auto& n : trace->count) n = 0;
  return evaluate<true>(pos, side, w.w, nullptr, trace);
}

}  // namespace quandrel
