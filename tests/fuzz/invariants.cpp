#include "invariants.h"

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/movegen.h"
#include "board/position.h"
#include "board/validate.h"
#include "protocol/init.h"

namespace quandrel::fuzz {

namespace {
// The engine's own position check run on the current position: it must accept it as it is,
// without dropping a castling right or the en-passant square.
const char* settledFault() {
  PositionSetup s{};
  for (int p = 0; p < 8; p++) s.pieces[p] = pieceb[p];
  s.colors[WHITE] = colorb[WHITE];
  s.colors[BLACK] = colorb[BLACK];
  s.side = onmove;
  s.castling = flags & 960;
  s.enPassant = ENPASS();
  if (settlePosition(s) != SetupFault::None) return "the position check refuses it";
  if (s.castling != (flags & 960)) return "the position check drops a castling right";
  if (s.enPassant != ENPASS()) return "the position check drops the en-passant square";
  return nullptr;
}
}  // namespace

PositionCheck acceptedPositionCheck = settledFault;

namespace {

// Makes every move of the list of ply for side; below, every answer (at ply + 1).
const char* walk(int side, int ply, int depth) {
  generateMoves(checkersOf(side), side, ply);
  for (int i = 0; i < movenum[ply]; i++) {
    Move m = movelist[ply][i];
    PositionSnapshot before = PositionSnapshot::take();
    makeMove(m, side);
    onmove = side ^ 1;
    const char* fault = boardFault();
    if (!fault && attacked(kingpos[side], side)) fault = "a generated move leaves its own king attacked";
    if (!fault && depth > 1) fault = walk(side ^ 1, ply + 1, depth - 1);
    unmakeMove(m, side);
    onmove = side;
    if (!fault && !(before == PositionSnapshot::take())) fault = "unmaking a move does not restore the position";
    if (fault) return fault;
  }
  return nullptr;
}

}  // namespace

PositionSnapshot PositionSnapshot::take() {
  PositionSnapshot s;
  std::memcpy(s.pieces, pieceb, sizeof s.pieces);
  std::memcpy(s.colours, colorb, sizeof s.colours);
  s.kings[0] = kingpos[0];
  s.kings[1] = kingpos[1];
  s.side = onmove;
  s.fl = flags;
  s.cnt = count;
  s.material = mat;
  s.key = hashb;
  return s;
}

const char* boardFault() {
  if (colorb[0] & colorb[1]) return "colour sets overlap";
  Bitboard all = 0;
  for (int p = 1; p < 8; p++) {
    if (all & pieceb[p]) return "piece sets overlap";
    all |= pieceb[p];
  }
  if (pieceb[NONE] || pieceb[ENP]) return "piece set 0 or 4 not empty";
  if (all != (colorb[0] | colorb[1])) return "piece and colour sets cover different squares";
  for (int c = 0; c < 2; c++) {
    if (kingpos[c] < 0 || kingpos[c] > 63) return "king square out of the board";
    if ((pieceb[KING] & colorb[c]) != BIT[kingpos[c]]) return "not exactly one king on kingpos";
  }
  int material = 0;
  HashKey key = 0;
  for (int c = 0; c < 2; c++)
    for (int p = 1; p < 8; p++)
      for (Bitboard b = pieceb[p] & colorb[c]; b; b &= b - 1) {
        int s = __builtin_ctzll(b);
        material += c ? -pval[p] : pval[p];
        key ^= hashxor[s | (p << 6) | (c << 9)];
      }
  if (material != mat) return "material differs from a recomputation";
  if (key != hashb) return "position key differs from a recomputation";
  if (flags & ~1023) return "flags beyond their field";
  if (int ep = ENPASS()) {
    if ((ep >> 3) != (onmove == WHITE ? 5 : 2)) return "en-passant square on a wrong rank";
    if (!((pieceb[PAWN] & colorb[onmove ^ 1]) & BIT[ep ^ 8])) return "no pawn behind the en-passant square";
  }
  // The undo record keeps count in 17 bits: the ply index and 7 bits of the fifty-move count.
  if (count < 0 || count > 0x1ffff) return "count beyond its field in the undo record";
  return nullptr;
}

const char* walkFault(int ply) {
  int side = onmove;
  const char* fault = walk(side, ply, 2);
  if (!fault && onmove != side) fault = "side to move changed by the walk";
  return fault;
}

[[noreturn]] void fail(const char* what, const char* context, const char* fault) {
  char text[256];
  std::snprintf(text, sizeof text, "%s (%s): %s", what, context, fault);
  // The summary reaches the sanitizers' report stream, which libFuzzer keeps open when it
  // closes the program's own standard error.
  __sanitizer_report_error_summary(text);
  std::abort();
}

void checkPosition(const char* context) {
  if (const char* fault = boardFault()) fail("invariant broken", context, fault);
  if (const char* fault = walkFault()) fail("invariant broken in the two-ply walk", context, fault);
}

bool strictSetUp() {
  static const bool strict = [] {
    const char* v = std::getenv("QUANDREL_FUZZ_STRICT");
    return !v || *v != '0';
  }();
  return strict;
}

const char* unsoundFault() {
  int other = onmove ^ 1;
  if (attacked(kingpos[other], other)) return "the side not to move is in check";
  if (bitcnt(battacked(kingpos[onmove], onmove)) > 2) return "more than two checkers";
  struct Right {
    int flag, color, king, rook;
  } const rights[] = {{64, WHITE, 4, 7}, {256, WHITE, 4, 0}, {128, BLACK, 60, 63}, {512, BLACK, 60, 56}};
  for (const Right& r : rights) {
    if (!(flags & r.flag)) continue;
    if (kingpos[r.color] != r.king || !(pieceb[ROOK] & colorb[r.color] & BIT[r.rook]))
      return "a castling right without its king and rook at home";
  }
  if (int ep = ENPASS()) {
    int from = onmove == WHITE ? ep + 8 : ep - 8;
    if ((colorb[WHITE] | colorb[BLACK]) & (BIT[ep] | BIT[from]))
      return "an en-passant square the pawn cannot have passed";
  }
  for (int c = 0; c < 2; c++) {
    auto n = [&](int p) { return bitcnt(pieceb[p] & colorb[c]); };
    int promoted = (n(QUEEN) > 1 ? n(QUEEN) - 1 : 0) + (n(ROOK) > 2 ? n(ROOK) - 2 : 0) +
                   (n(BISHOP) > 2 ? n(BISHOP) - 2 : 0) + (n(KNIGHT) > 2 ? n(KNIGHT) - 2 : 0);
    if (n(PAWN) + promoted > 8) return "more pieces than promotions allow";
  }
  return nullptr;
}

bool checkAcceptedPosition(const char* context) {
  if (const char* unsound = unsoundFault()) {
    if (strictSetUp()) fail("unsound position accepted", context, unsound);
    return false;
  }
  checkPosition(context);
  if (acceptedPositionCheck)
    if (const char* fault = acceptedPositionCheck()) fail("accepted position refused", context, fault);
  return true;
}

void initHarness() { initEngine(); }

}  // namespace quandrel::fuzz
