/*
 * Works out which pieces a move takes off and puts on the board, and replays those changes to
 * spare a full sum at each evaluation. When the top entry is stale, evaluate has bringUpToDate
 * look down the stack for a computed one, then replay from it or refresh. Entries do not record
 * their network, so changing it needs a reset first.
 */
#include "eval/nnue/accumulator.h"

#include "eval/nnue/simd.h"

namespace quandrel::nnue {

namespace {
// Past this many moves to replay, a full refresh costs less.
constexpr int kMaxReplay = 8;
}  // namespace

FeatureChange changeOf(Move m, const CastlingTable& castling) {
  FeatureChange f;
  int c = m.side(), from = m.from(), to = m.to(), piece = m.piece(), captured = m.captured();
  auto add = [&f](int color, int type, int sq) { f.added[f.addCount++] = {color, type, sq}; };
  auto remove = [&f](int color, int type, int sq) { f.removed[f.removedCount++] = {color, type, sq}; };
  if (piece == KING && m.promotion() == kCastlingMark) {  // a Chess960 castling: the king takes its rook's square
    // Each colour has two rules in a row; the rook's square tells which applies.
    const CastlingRule* r = &castling.rules[2 * c];
    if (r->rookFrom != to) r++;
    remove(c, KING, from);
    remove(c, ROOK, to);
    add(c, KING, r->kingTo);
    add(c, ROOK, r->rookTo);
    return f;
  }
  remove(c, piece, from);
  bool promotes = piece == PAWN && ((to & 56) == 0 || (to & 56) == 56);
  add(c, promotes ? m.promotion() : piece, to);
  // The pawn taken en passant stands on the file of to and the rank of from: e5 (36) takes d6 (43)
  // gives 3 | 32 = 35, d5.
  if (captured == ENP)
    remove(c ^ 1, PAWN, (to & 7) | (from & 56));
  else if (captured)
    remove(c ^ 1, captured, to);
  // A step to a neighbouring file flips the lowest bit, so it never gives 2; e1 to c1 does: 4 ^ 2
  // = 6, and 6 & 3 = 2.
  if (piece == KING && ((from ^ to) & 3) == 2) {
    const CastlingRule& r = castlingByKingTo(to);
    remove(c, ROOK, r.rookFrom);
    add(c, ROOK, r.rookTo);
  }
  return f;
}

void AccumulatorStack::bringUpToDate(const Network& net, const Position& pos) {
  int from = top_;
  while (from > 0 && !entries_[from].computed && top_ - from < kMaxReplay) from--;
  // pos is the board of the top entry alone, so a refresh fills only that one and those below stay
  // stale.
  if (!entries_[from].computed) {
    refresh(net, pos, WHITE, entries_[top_].values[WHITE]);
    refresh(net, pos, BLACK, entries_[top_].values[BLACK]);
    entries_[top_].computed = true;
    return;
  }
  const Kernels& k = kernels();
  // Goes upwards because each entry is built from the one below it.
  for (int i = from + 1; i <= top_; i++) {
    FeatureChange f = changeOf(entries_[i].move, pos.castlingTable);
    for (int p = WHITE; p <= BLACK; p++) {
      const std::int16_t* add[2];
      const std::int16_t* sub[2];
      for (int j = 0; j < f.addCount; j++)
        add[j] = net.hiddenWeights[featureIndex(p, f.added[j].color, f.added[j].type, f.added[j].sq)];
      for (int j = 0; j < f.removedCount; j++)
        sub[j] = net.hiddenWeights[featureIndex(p, f.removed[j].color, f.removed[j].type, f.removed[j].sq)];
      k.update(entries_[i - 1].values[p], entries_[i].values[p], add, f.addCount, sub, f.removedCount);
    }
    entries_[i].computed = true;
  }
}

int AccumulatorStack::evaluate(const Network& net, const Position& pos, int side) {
  if (!entries_[top_].computed) bringUpToDate(net, pos);
  return outputScore(net, entries_[top_].values[side], entries_[top_].values[side ^ 1]);
}

}  // namespace quandrel::nnue
