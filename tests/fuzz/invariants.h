// The invariants every fuzz harness checks after each input: the board adds up, every
// generated move leaves its own king safe, and making and unmaking two plies restores the
// position exactly.
#pragma once

#include "board/types.h"

namespace quandrel::fuzz {

// Every field of the position that making and unmaking restore.
struct PositionSnapshot {
  Bitboard pieces[8], colours[2];
  int kings[2], side, fl, cnt, material;
  HashKey key;

  static PositionSnapshot take();
  bool operator==(const PositionSnapshot&) const = default;
};

// A test of the current position; returns a fault text or nullptr.
using PositionCheck = const char* (*)();

// Positions no front end sends, which the set-up should refuse: the side not to move in
// check (kings side by side included), more than two checkers, a castling right without its
// king and rook at home, an en-passant square whose pawn cannot have just passed it, more
// pieces than promotions allow. The set-up refuses them; a harness that finds one accepted
// reports it (see strictSetUp).
const char* unsoundFault();

// The engine's own position check (returning a fault text for a position it refuses or
// would change): every position a set-up accepts must pass it too.
extern PositionCheck acceptedPositionCheck;

// An accepted unsound position is a fault (the set-up refuses them); QUANDREL_FUZZ_STRICT=0 in
// the environment leaves such positions alone instead, for bisecting an old build.
bool strictSetUp();

// The fault of the current position, or nullptr: piece and colour sets disjoint and covering
// the same squares, one king per side on game.kingSquare, key and material as recomputed from
// scratch, a usable en-passant square, counters inside their fields.
const char* boardFault();

// Walks every move of the side to move and every answer to it, checking the board after
// each make, that the mover's king is safe, and that unmaking restores the position.
// Uses the move lists of the two plies given (the engine's own lists stay untouched).
const char* walkFault(int ply = 60);

// Reports the fault with the context and aborts, so that the fuzzer keeps the input.
[[noreturn]] void fail(const char* what, const char* context, const char* fault);

// Both checks; on a fault reports it with the context and aborts, so that the fuzzer keeps
// the input that caused it.
void checkPosition(const char* context);

// For a position a set-up has just accepted: false when it is unsound (and the harness
// leaves it alone); otherwise checkPosition and the plugged-in refusal routine. In strict
// mode an unsound position is a fault.
bool checkAcceptedPosition(const char* context);

// Builds the engine's tables; every harness calls it once before its first input.
void initHarness();

}  // namespace quandrel::fuzz
