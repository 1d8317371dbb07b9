// quandrel-tools: perft, static evaluation and the search benchmark, for developers and testers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/flavour.h"
#include "board/fen.h"
#include "board/notation.h"
#include "engine/options.h"
#include "eval/eval.h"
#include "eval/nnue/network.h"
#include "eval/nnue/simd.h"
#include "eval/strong_eval.h"
#include "eval/tune.h"
#include "protocol/benchmark.h"
#include "protocol/init.h"
#include "search/bench.h"
#include "search/datagen.h"
#include "search/selfplay.h"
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

// perft [--chess960] DEPTH [FEN]: with --chess960 the position is of a Chess960 game (castling
// rights in X-FEN or Shredder-FEN, castling written as the king taking its rook); without it,
// of standard chess (rights whose king or rook is not at home dropped, castling written as the
// king's move).
int runPerft(int argc, char** argv) {
  int depth = 0, at = 2;
  Position pos;
  pos.chess960 = at < argc && !std::strcmp(argv[at], "--chess960");
  if (pos.chess960) at++;
  if (at >= argc) return usage("perft: missing depth");
  if (!parseNumber(argv[at], depth) || depth < 1) return usage("perft: depth must be a number from 1 to 63");
  if (!setPosition(pos, argc, argv, at + 1)) return usage("perft: the FEN does not describe a usable position");
  int side = pos.sideToMove;
  CastlingText castlingText = pos.chess960 ? CastlingText::KingTakesRook : CastlingText::KingMove;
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
  if (argc >= 4 && !std::strcmp(argv[2], "--strong")) {
    if (!setPosition(pos, argc, argv, 3)) return usage("eval: the FEN does not describe a usable position");
    std::printf("Strong eval: %d\n", strongEval(pos, pos.sideToMove));
    std::printf("Network eval: %d (%s)\n", nnue::evaluate(nnue::defaultNetwork(), pos, pos.sideToMove),
                nnue::kernels().name);
    return 0;
  }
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
  SearchMode mode = kBuildSearchMode;
  for (int i = 2; i < argc; i++) {
    if (!std::strcmp(argv[i], "--search")) {
      if (i + 1 >= argc) return usage("bench: --search needs classic or strong");
      i++;
      if (!parseSearchMode(argv[i], mode)) return usage("bench: --search needs classic or strong");
    } else if (!parseNumber(argv[i], depth) || depth < 1) {
      return usage("bench: depth must be a number from 1 to 63");
    }
  }
  // In static storage, the pool's tables stay untouched (and take no memory) until a search
  // writes them.
  static ThreadPool threads;
  threads.setSearchMode(mode);
  printBench(threads, depth);
  return 0;
}

bool readLines(const char* path, std::vector<std::string>& lines) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return true;
}

// A number option's value: the next argument, from min to max.
bool optionNumber(int argc, char** argv, int& i, long min, long max, long& out) {
  if (i + 1 >= argc) return false;
  char* end = nullptr;
  long v = std::strtol(argv[++i], &end, 10);
  if (end == argv[i] || *end || v < min || v > max) return false;
  out = v;
  return true;
}

void showProgress(int finished, int total) {
  if (finished % 20 == 0 || finished == total) std::fprintf(stderr, "selfplay: %d of %d games\n", finished, total);
}

// The arguments selfplay and datagen share:
//   --out FILE [--games N] [--nodes N] [--threads N] [--random N] [--seed N] [--openings FILE]
struct GameArgs {
  std::string out;
  long games, nodes, threads, randomPlies;
  std::uint64_t seed;
  std::vector<std::string> openings;
};

// Reads the arguments into args (whose defaults the caller set); the exit status of a usage
// message, or -1 when they are all right.
int readGameArgs(int argc, char** argv, const char* command, GameArgs& args) {
  for (int i = 2; i < argc; i++) {
    long v = 0;
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      args.out = argv[++i];
    } else if (a == "--openings" && i + 1 < argc) {
      if (!readLines(argv[++i], args.openings))
        return usage((std::string(command) + ": cannot read the openings").c_str());
    } else if (a == "--games" && optionNumber(argc, argv, i, 1, 1L << 30, v)) {
      args.games = v;
    } else if (a == "--nodes" && optionNumber(argc, argv, i, 100, 100000000, v)) {
      args.nodes = v;
    } else if (a == "--threads" && optionNumber(argc, argv, i, 1, 256, v)) {
      args.threads = v;
    } else if (a == "--random" && optionNumber(argc, argv, i, 0, 40, v)) {
      args.randomPlies = v;
    } else if (a == "--seed" && optionNumber(argc, argv, i, 0, 1L << 30, v)) {
      args.seed = static_cast<std::uint64_t>(v);
    } else {
      return usage((std::string(command) +
                    ": --out FILE [--games N] [--nodes N] [--threads N] [--random N] [--seed N] [--openings FILE]")
                       .c_str());
    }
  }
  if (args.out.empty()) return usage((std::string(command) + ": --out FILE is needed").c_str());
  return -1;
}

int runSelfPlay(int argc, char** argv) {
  SelfPlayOptions o;
  GameArgs args{"", o.games, o.nodes, o.threads, o.randomPlies, o.seed, {}};
  if (int status = readGameArgs(argc, argv, "selfplay", args); status >= 0) return status;
  o.games = static_cast<int>(args.games);
  o.nodes = static_cast<int>(args.nodes);
  o.threads = static_cast<int>(args.threads);
  o.randomPlies = static_cast<int>(args.randomPlies);
  o.seed = args.seed;
  std::vector<std::string> lines = selfPlay(args.openings, o, showProgress);
  std::ofstream f(args.out);
  for (const std::string& l : lines) f << l << '\n';
  f.close();
  if (!f) return usage("selfplay: cannot write the positions");
  std::printf("Positions: %zu\n", lines.size());
  return 0;
}

void showLine(const char* line) { std::fprintf(stderr, "%s\n", line); }

// datagen: the games on every core unless --threads says otherwise.
int runDatagen(int argc, char** argv) {
  DatagenOptions o;
  GameArgs args{"", o.games, o.nodes, hardwareThreads(), o.randomPlies, o.seed, {}};
  if (int status = readGameArgs(argc, argv, "datagen", args); status >= 0) return status;
  o.out = args.out;
  o.games = static_cast<int>(args.games);
  o.nodes = static_cast<int>(args.nodes);
  o.threads = static_cast<int>(args.threads);
  o.randomPlies = static_cast<int>(args.randomPlies);
  o.seed = args.seed;
  if (!generateData(args.openings, o, showLine)) return usage("datagen: cannot read or write the positions");
  return 0;
}

// tune DATA... --out FILE [--weights FILE] [--iterations N] [--threads N] [--prior X]
int runTune(int argc, char** argv) {
  TuneOptions o;
  o.quiet = false;
  const char* out = nullptr;
  StrongWeights w = builtinStrongWeights();
  std::vector<std::string> lines;
  for (int i = 2; i < argc; i++) {
    long v = 0;
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--weights" && i + 1 < argc) {
      std::ifstream in(argv[++i]);
      std::stringstream text;
      text << in.rdbuf();
      if (!in || !parseWeights(text.str(), w)) return usage("tune: cannot read the weights");
    } else if (a == "--prior" && i + 1 < argc) {
      char* end = nullptr;
      o.prior = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end || o.prior < 0) return usage("tune: --prior needs a number, 0 or more");
    } else if (a == "--iterations" && optionNumber(argc, argv, i, 0, 1000000, v)) {
      o.iterations = static_cast<int>(v);
    } else if (a == "--threads" && optionNumber(argc, argv, i, 1, 256, v)) {
      o.threads = static_cast<int>(v);
    } else if (a.size() > 1 && a[0] == '-') {
      return usage("tune: DATA... --out FILE [--weights FILE] [--iterations N] [--threads N] [--prior X]");
    } else if (!readLines(argv[i], lines)) {
      return usage("tune: cannot read the positions");
    }
  }
  if (!out) return usage("tune: --out FILE is needed");
  TuneSet set;
  int bad = loadTuneSet(lines, w, set);
  if (set.positions.empty()) return usage("tune: no positions");
  double k = fitScale(set, w, o.threads);
  double before = tuneError(set, w, k, o.threads);
  std::printf("Positions: %zu (%d lines passed over)\nK: %.4f\nError before: %.6f\n", set.positions.size(), bad, k,
              before);
  std::fflush(stdout);
  tuneWeights(set, w, k, o);
  // The error of the weights written, with the positions traced again under them: a term that
  // depends on the weights (the endgame scale follows the side the evaluation has ahead)
  // counts differently than under the weights the positions were first traced with.
  TuneSet traced;
  loadTuneSet(lines, w, traced);
  std::printf("Error after: %.6f\n", tuneError(traced, w, k, o.threads));
  std::ofstream f(out);
  f << weightsText(w);
  f.close();
  if (!f) return usage("tune: cannot write the weights");
  return 0;
}

}  // namespace

int quandrel::toolsMain(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  initEngine();
  if (argc < 2) return usage("usage: quandrel-tools perft [--chess960] DEPTH [FEN] | eval FEN | bench [DEPTH]");
  if (!std::strcmp(argv[1], "perft")) return runPerft(argc, argv);
  if (!std::strcmp(argv[1], "eval")) return runEval(argc, argv);
  if (!std::strcmp(argv[1], "bench")) return runBenchCommand(argc, argv);
  if (!std::strcmp(argv[1], "selfplay")) return runSelfPlay(argc, argv);
  if (!std::strcmp(argv[1], "tune")) return runTune(argc, argv);
  if (!std::strcmp(argv[1], "datagen")) return runDatagen(argc, argv);
  return usage("unknown command; use perft, eval or bench");
}
