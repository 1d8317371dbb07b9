/*
 * Tests the shared game's position for consistency and turns the first fault found into an abort.
 * The single tests return a fault text or nullptr and read game.position directly. checkPosition
 * looks at the board as it stands, then walks two plies on it, making and unmaking moves in place
 * and comparing snapshots. checkAcceptedPosition first asks whether the position is plausible at
 * all, then runs checkPosition, then the check held in acceptedPositionCheck. initHarness must
 * come before all of these, since they read tables that initEngine builds.
 */
#include "invariants.h"

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "board/validate.h"
#include "protocol/init.h"
#include "protocol/notation.h"
#include "shared_game.h"

namespace quandrel {
Game game;
}  // namespace quandrel

namespace quandrel::fuzz {

namespace {
// The engine's own position check run on the current position: it must accept it as it is,
// without dropping a castling right or the en-passant square.
const char* settledFault() {
  // The check runs on a copy because settlePosition may alter what it is given; comparing the copy
  // with the game afterwards shows what it dropped.
  PositionSetup s{};
  for (int p = 0; p < 8; p++) s.pieces[p] = game.position.pieces[p];
  s.colors[WHITE] = game.position.colors[WHITE];
  s.colors[BLACK] = game.position.colors[BLACK];
  s.side = game.position.sideToMove;
  s.castling = game.position.castling;
  s.castlingTable = game.position.castlingTable;
  s.enPassant = game.position.enPassant;
  if (settlePosition(s) != SetupFault::None) return "the position check refuses it";
  if (s.castling != game.position.castling) return "the position check drops a castling right";
  if (s.enPassant != game.position.enPassant) return "the position check drops the en-passant square";
  return nullptr;
}
}  // namespace

// A null pointer here switches this extra check off; checkAcceptedPosition tests for it.
PositionCheck acceptedPositionCheck = settledFault;

namespace {

// Makes every move of the list of ply for side; below, every answer (at ply + 1).
const char* walk(int side, int ply, int depth) {
  // Each call has its own list, so the recursion cannot overwrite the one being iterated here.
  MoveList list;
  game.position.generateMoves(game.position.checkersOf(side), side, list);
  for (Move m : list) {
    PositionSnapshot before = PositionSnapshot::take();
    game.position.makeMove(m, side);
    // The side must be switched before boardFault, whose en-passant test depends on who is to
    // move.
    game.position.sideToMove = side ^ 1;
    const char* fault = boardFault();
    if (!fault && game.position.attacked(game.position.kingSquare[side], side))
      fault = "a generated move leaves its own king attacked";
    if (!fault && depth > 1) fault = walk(side ^ 1, ply + 1, depth - 1);
    // The move is taken back even after a fault, and the earlier fault text is the one returned.
    game.position.unmakeMove(m, side);
    game.position.sideToMove = side;
    if (!fault && !(before == PositionSnapshot::take())) fault = "unmaking a move does not restore the position";
    if (fault) return fault;
  }
  return nullptr;
}

}  // namespace

PositionSnapshot PositionSnapshot::take() {
  PositionSnapshot s;
  std::memcpy(s.pieces, game.position.pieces, sizeof s.pieces);
  std::memcpy(s.colours, game.position.colors, sizeof s.colours);
  s.kings[0] = game.position.kingSquare[0];
  s.kings[1] = game.position.kingSquare[1];
  s.side = game.position.sideToMove;
  // One number holds both fields, so a change in either shows only while their bits stay apart.
  s.fl = game.position.castling | game.position.enPassant;
  // Packs two counters into one: a fifty-move count of 3 at ply 20 gives 3092. Pairs stay distinct
  // while gamePly is below 1024.
  s.cnt = game.position.fiftyMoveCount * 1024 + game.position.gamePly;
  s.material = game.position.material;
  s.key = game.position.key;
  return s;
}

const char* boardFault() {
  if (game.position.colors[0] & game.position.colors[1]) return "colour sets overlap";
  Bitboard all = 0;
  for (int p = 1; p < 8; p++) {
    if (all & game.position.pieces[p]) return "piece sets overlap";
    all |= game.position.pieces[p];
  }
  // ENP is set 4, which the loop above has already merged into the union, so it is tested for
  // emptiness separately.
  if (game.position.pieces[NONE] || game.position.pieces[ENP]) return "piece set 0 or 4 not empty";
  if (all != (game.position.colors[0] | game.position.colors[1]))
    return "piece and colour sets cover different squares";
  for (int c = 0; c < 2; c++) {
    // The range test comes first because the square indexes BIT in the next test.
    if (game.position.kingSquare[c] < 0 || game.position.kingSquare[c] > 63) return "king square out of the board";
    // Equality with a single bit rules out a missing king, a second king and a wrong square at
    // once.
    if ((game.position.pieces[KING] & game.position.colors[c]) != BIT[game.position.kingSquare[c]])
      return "not exactly one king on game.kingSquare";
  }
  int material = 0;
  HashKey key = 0;
  for (int c = 0; c < 2; c++)
    for (int p = 1; p < 8; p++)
      for (Bitboard b = game.position.pieces[p] & game.position.colors[c]; b; b &= b - 1) {
        int s = __builtin_ctzll(b);
        // Material is counted from White's view: White's pieces add, Black's subtract.
        material += c ? -pval[p] : pval[p];
        key ^= pieceKey(c, p, s);
      }
  if (material != game.position.material) return "material differs from a recomputation";
  if (key != game.position.key) return "position key differs from a recomputation";
  if (game.position.castling & ~kAllCastling) return "castling rights beyond their bits";
  if (int ep = game.position.enPassant) {
    // Zero means no en-passant square. After e2e4 Black is to move and the square is e3 (20): 20
    // >> 3 is 2. Flipping bit 3 then gives 28, e4, where the pawn must stand; that flip is right
    // only on the two ranks allowed here.
    if ((ep >> 3) != (game.position.sideToMove == WHITE ? 5 : 2)) return "en-passant square on a wrong rank";
    if (!((game.position.pieces[PAWN] & game.position.colors[game.position.sideToMove ^ 1]) & BIT[ep ^ 8]))
      return "no pawn behind the en-passant square";
  }
  // The undo record keeps the fifty-move count in 8 bits.
  if (game.position.fiftyMoveCount < 0 || game.position.fiftyMoveCount > 255)
    return "fifty-move count beyond its field in the undo record";
  return nullptr;
}

const char* walkFault(int ply) {
  int side = game.position.sideToMove;
  // Depth 2 plays each move and each answer to it, then stops.
  const char* fault = walk(side, ply, 2);
  if (!fault && game.position.sideToMove != side) fault = "side to move changed by the walk";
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
  // The walk tests boards only after a move, so the starting board needs its own test first.
  if (const char* fault = boardFault()) fail("invariant broken", context, fault);
  if (const char* fault = walkFault()) fail("invariant broken in the two-ply walk", context, fault);
}

bool strictSetUp() {
  // The environment is read once per process. Only a value beginning with 0 turns strict mode off;
  // an unset or empty variable leaves it on.
  static const bool strict = [] {
    const char* v = std::getenv("QUANDREL_FUZZ_STRICT");
    return !v || *v != '0';
  }();
  return strict;
}

const char* unsoundFault() {
  int other = game.position.sideToMove ^ 1;
  if (game.position.attacked(game.position.kingSquare[other], other)) return "the side not to move is in check";
  if (bitcnt(game.position.attackers(game.position.kingSquare[game.position.sideToMove], game.position.sideToMove)) > 2)
    return "more than two checkers";
  // The position's own castlings (a Chess960 game's may start anywhere on the first rank);
  // standard chess has only those of the e-file king and the corner rooks.
  for (int i = 0; i < 4; i++) {
    const CastlingRule& r = game.position.castlingTable.rules[i];
    // Rules whose right is not held are skipped, so their king and rook may stand anywhere.
    if (!(game.position.castling & r.right)) continue;
    if (game.position.kingSquare[r.color] != r.kingFrom ||
        !(game.position.pieces[ROOK] & game.position.colors[r.color] & BIT[r.rookFrom]))
      return "a castling right without its king and rook at home";
    if (!game.position.chess960 &&
        (r.kingFrom != kCastlingRules[i].kingFrom || r.rookFrom != kCastlingRules[i].rookFrom))
      return "a castling right of standard chess off the e-file king and the corner rook";
  }
  if (int ep = game.position.enPassant) {
    // The square the pawn started from: with White to move and e6 (44) it is e7 (52), with Black
    // to move and e3 (20) it is e2 (12). Both it and the square passed over must be empty.
    int from = game.position.sideToMove == WHITE ? ep + 8 : ep - 8;
    if ((game.position.colors[WHITE] | game.position.colors[BLACK]) & (BIT[ep] | BIT[from]))
      return "an en-passant square the pawn cannot have passed";
  }
  for (int c = 0; c < 2; c++) {
    auto n = [&](int p) { return bitcnt(game.position.pieces[p] & game.position.colors[c]); };
    // Counts only pieces beyond the starting set, the least number of promotions needed. Two
    // queens and three knights make 2, which leaves room for at most 6 pawns.
    int promoted = (n(QUEEN) > 1 ? n(QUEEN) - 1 : 0) + (n(ROOK) > 2 ? n(ROOK) - 2 : 0) +
                   (n(BISHOP) > 2 ? n(BISHOP) - 2 : 0) + (n(KNIGHT) > 2 ? n(KNIGHT) - 2 : 0);
    if (n(PAWN) + promoted > 8) return "more pieces than promotions allow";
  }
  return nullptr;
}

bool checkAcceptedPosition(const char* context) {
  if (const char* unsound = unsoundFault()) {
    // In strict mode fail does not return, so callers see false only when strict mode is off.
    if (strictSetUp()) fail("unsound position accepted", context, unsound);
    return false;
  }
  checkPosition(context);
  if (acceptedPositionCheck)
    if (const char* fault = acceptedPositionCheck()) fail("accepted position refused", context, fault);
  return true;
}

void initHarness() {
  // Running this again later would draw new position keys, and a key computed before would no
  // longer match the recomputation in boardFault.
  initEngine();
  // As the program's start sets up its game: moves that cannot be played are named as xboard names them.
  game.reportUnplayableMove = printUnplayableMove;
}

}  // namespace quandrel::fuzz
