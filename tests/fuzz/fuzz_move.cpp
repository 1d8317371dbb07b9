// Move text in both notations. The first line is a FEN; when the engine refuses it (or it is
// unsound), a position from a fixed set is used instead. Every further line is move text for the side
// to move: a text taken as a move names a legal move that its own coordinates name too and
// that it matches as a candidate; a text taken as no move matches no legal move. Moves are
// played as in a game, and the position keeps every invariant.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "../common/move_lists.h"
#include "board/notation.h"
#include "invariants.h"
#include "shared_game.h"

using namespace quandrel;

namespace {
constexpr int kMaxLines = 64;
constexpr std::size_t kLineBuffer = 256;

// Castling both ways, promotions with and without capture, en passant, checks and pins.
constexpr const char* kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "6k1/1P6/8/8/8/8/1p4K1/R7 b - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
};

// The coordinate text of a move, as the engine writes it.
void coordinates(Move m, char* out) {
  std::snprintf(out, 8, "%c%c%c%c%c", 'a' + (m.from() & 7), '1' + (m.from() >> 3), 'a' + (m.to() & 7),
                '1' + (m.to() >> 3), m.promotion() ? "*pnk.brq"[m.promotion()] : 0);
}

bool isLegal(Move m) {
  MoveList legal;
  game.position.generateMoves(game.position.checkersOf(game.position.sideToMove), game.position.sideToMove, legal);
  return legal.contains(m);
}

// parseMove of the side to move: its verdict, with the move in m when it is one.
int parse(const char* line, Move candidate, Move& m) {
  return parseMove(game.position, line, game.position.sideToMove, candidate, m);
}

void checkLine(const char* line) {
  Move m, again;
  int verdict = parse(line, kNoMove, m);
  if (verdict > 0) {
    if (!m || !isLegal(m)) fuzz::fail("move text", line, "taken as a move that is not legal");
    if (parse(line, m, again) <= 0 || again != m)
      fuzz::fail("move text", line, "the move found does not match as a candidate");
    char coord[8];
    coordinates(m, coord);
    if (parse(coord, kNoMove, again) <= 0 || again != m)
      fuzz::fail("move text", line, "the move's coordinates name another move");
    game.doMove(m);
    fuzz::checkPosition("after a move");
    return;
  }
  if (verdict != 0 && verdict != -1) fuzz::fail("move text", line, "parseMove answered neither a move, 0 nor -1");
  MoveList legal;
  game.position.generateMoves(game.position.checkersOf(game.position.sideToMove), game.position.sideToMove, legal);
  for (Move candidate : legal)
    if (parse(line, candidate, again) > 0) fuzz::fail("move text", line, "no move, but a legal move matches it");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  char line[kLineBuffer];
  auto nextLine = [&]() {
    std::size_t n = 0;
    while (p < end && *p != '\n') {
      if (n + 1 < sizeof line) line[n++] = *p ? *p : ' ';
      p++;
    }
    if (p < end) p++;
    line[n] = 0;
  };
  nextLine();
  if (!game.setUp(line) || !fuzz::checkAcceptedPosition("the FEN line")) {
    unsigned pick = 0;
    for (const char* c = line; *c; c++) pick = pick * 31 + static_cast<unsigned char>(*c);
    game.setUp(kPositions[pick % (sizeof kPositions / sizeof kPositions[0])]);
  }
  for (int i = 0; i < kMaxLines && p < end; i++) {
    nextLine();
    checkLine(line);
  }
  return 0;
}
