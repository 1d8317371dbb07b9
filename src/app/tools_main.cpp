// quandrel-tools: perft, static evaluation and the search benchmark, for developers and testers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/flavour.h"
#include "board/fen.h"
#include "board/notation.h"
#include "engine/game.h"
#include "eval/eval.h"
#include "protocol/benchmark.h"
#include "protocol/init.h"
#include "search/bench.h"
#include "search/threads.h"

using namespace quandrel;

namespace {

int usage(const char* message) {
  std::fprintf(stderr, "quandrel-tools: %s\n", message);
  return 2;
}

bool parseNumber(const char* text, int& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end || v < 0 || v > 63) return false;
  out = static_cast<int>(v);
  return true;
}

// The FEN is the rest of the command line, joined with spaces.
std::string joinArgs(int argc, char** argv, int from) {
  std::string fen;
  for (int i = from; i < argc; i++) {
    if (!fen.empty()) fen += ' ';
    fen += argv[i];
  }
  return fen;
}

bool setPosition(Position& pos, int argc, char** argv, int from) {
  if (from >= argc) return setBoardFromFen(pos, sfen);
  return setBoardFromFen(pos, joinArgs(argc, argv, from).c_str());
}

// Whether the castling field of the FEN in the arguments names a rook by its file (HAha or an
// inner rook's letter): Chess960's form.
bool castlingFieldHasFiles(int argc, char** argv, int from) {
  std::string fen = joinArgs(argc, argv, from);
  std::size_t start = 0;
  for (int field = 0; field < 2; field++) {
    start = fen.find(' ', start);
    if (start == std::string::npos) return false;
    start = fen.find_first_not_of(' ', start);
    if (start == std::string::npos) return false;
  }
  for (std::size_t i = start; i < fen.size() && fen[i] != ' '; i++)
    if ((fen[i] >= 'A' && fen[i] <= 'H') || (fen[i] >= 'a' && fen[i] <= 'h')) return true;
  return false;
}

int runPerft(int argc, char** argv) {
  int depth = 0;
  if (argc < 3) return usage("perft: missing depth");
  if (!parseNumber(argv[2], depth) || depth < 1) return usage("perft: depth must be a number from 1 to 63");
  Position pos;
  // The castling field is read as in Chess960 (a standard position reads as it always has).
  pos.chess960 = true;
  if (!setPosition(pos, argc, argv, 3)) return usage("perft: the FEN does not describe a usable position");
  int side = pos.sideToMove;
  // A position with a Chess960 castling, or whose castling field names the rooks' files, writes
  // every castling as the king taking its rook.
  CastlingText castlingText =
      castlingFieldHasFiles(argc, argv, 3) ? CastlingText::KingTakesRook : CastlingText::KingMove;
  for (const CastlingRule& r : pos.castlingTable.rules)
    if ((pos.castling & r.right) && r.move.promotion() == kCastlingMark) castlingText = CastlingText::KingTakesRook;
  MoveList root;
  pos.generateMoves(pos.checkersOf(side), side, root);
  std::uint64_t total = 0;
  for (Move m : root) {
    pos.makeMove(m, side);
    std::uint64_t c = depth == 1 ? 1 : perft(pos, depth - 1, side ^ 1);
    pos.unmakeMove(m, side);
    char text[kMoveTextSize];
    moveText(m, text, castlingText);
    std::printf("%s: %llu\n", text, static_cast<unsigned long long>(c));
    total += c;
  }
  std::printf("\nNodes searched: %llu\n", static_cast<unsigned long long>(total));
  return 0;
}

int runEval(int argc, char** argv) {
  if (argc < 3) return usage("eval: missing FEN");
  Position pos;
  if (!setPosition(pos, argc, argv, 2)) return usage("eval: the FEN does not describe a usable position");
  int a = 0, b = 0;
  int w = evalc(pos, WHITE, a);
  int bl = evalc(pos, BLACK, b);
  std::printf("White: %d\nBlack: %d\nEval: %d\n", w, bl, eval(pos, pos.sideToMove));
  return 0;
}

// bench [DEPTH] [--search classic|strong], the two in either order.
int runBenchCommand(int argc, char** argv) {
  int depth = kBenchDepth;
  SearchMode mode = SearchMode::Classic;
  for (int i = 2; i < argc; i++) {
    if (!std::strcmp(argv[i], "--search")) {
      if (i + 1 >= argc) return usage("bench: --search needs classic or strong");
      i++;
      if (!std::strcmp(argv[i], "strong"))
        mode = SearchMode::Strong;
      else if (std::strcmp(argv[i], "classic"))
        return usage("bench: --search needs classic or strong");
    } else if (!parseNumber(argv[i], depth) || depth < 1) {
      return usage("bench: depth must be a number from 1 to 63");
    }
  }
  game.threads.setSearchMode(mode);
  printBench(depth);
  return 0;
}

}  // namespace

int quandrel::toolsMain(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  initEngine();
  if (argc < 2) return usage("usage: quandrel-tools perft DEPTH [FEN] | eval FEN | bench [DEPTH]");
  if (!std::strcmp(argv[1], "perft")) return runPerft(argc, argv);
  if (!std::strcmp(argv[1], "eval")) return runEval(argc, argv);
  if (!std::strcmp(argv[1], "bench")) return runBenchCommand(argc, argv);
  return usage("unknown command; use perft, eval or bench");
}
