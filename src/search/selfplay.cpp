/*
 * Plays games of a search against itself and turns their quiet positions into lines labelled with
 * the result. The worker threads of selfPlay take game numbers from a shared counter, and each
 * plays them one after another on a pool of its own. A visitor collects positions during a game,
 * and the result is appended only once the game has ended, because until then it is unknown. Each
 * game fills its own slot, so the output order does not depend on which thread finishes first.
 */
#include "search/selfplay.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "board/fen.h"
#include "board/random.h"
#include "search/search.h"
#include "search/threads.h"

namespace quandrel {

namespace {

// Adjudication: a score this far from zero for kWinPlies plies in a row (both sides agreeing)
// wins; the game is drawn after kMaxGamePlies plies.
constexpr int kWinScore = 1000;
constexpr int kWinPlies = 6;
constexpr int kMaxGamePlies = 400;

}  // namespace

double playSelfPlayGame(ThreadPool& pool, const std::string& opening, const SelfPlayGame& game, GameVisitor& visitor) {
  Position pos;
  if (!setBoardFromFen(pos, opening.c_str())) return -1;
  // Seed and index alone set the generator, so the thread that plays a game does not change its
  // random moves. The 1 keeps the start value from being zero when both are zero.
  RandomGenerator rng{game.seed * 0x9E3779B97F4A7C15ULL + game.index * 2654435761ULL + 1};
  MoveList list;
  for (int i = 0; i < game.randomPlies; i++) {
    pos.generateMoves(pos.checkersOf(pos.sideToMove), pos.sideToMove, list);
    if (list.size == 0) return -1;
    pos.recordMove(list.moves[rng.next() % list.size]);
  }
  pool.clearMemory();
  SearchHost host;
  double result = 0.5;
  int winStreak = 0, drawStreak = 0;
  for (int ply = 0;; ply++) {
    int side = pos.sideToMove;
    Bitboard checkers = pos.checkersOf(side);
    pos.generateMoves(checkers, side, list);
    if (list.size == 0) {
      result = checkers ? (side == WHITE ? 0.0 : 1.0) : 0.5;
      break;
    }
    if (pos.isDraw(pos.keyFor(side), 2) != Draw::None || ply >= kMaxGamePlies) break;
    SearchLimits limits;
    limits.nodes = game.nodes;
    limits.start = host.nowMs();
    // No time limit in practice, so the node count governs; the quarter leaves room to add a clock
    // reading without overflow.
    limits.soft = limits.hard = INT64_MAX / 4;
    limits.readsInput = false;
    SearchOutcome outcome = pool.think(pos, limits, host);
    int score = outcome.score;  // for the side to move
    // Tested before the visitor's first call, so a game given up here has shown it nothing.
    if (ply == 0 && game.maxOpeningScore && (score > game.maxOpeningScore || score < -game.maxOpeningScore)) return -1;
    if (ply >= game.skipPlies) visitor.visit(pool, pos, checkers, outcome);
    winStreak = score >= kWinScore || score <= -kWinScore ? winStreak + 1 : 0;
    if (winStreak >= kWinPlies) {
      bool sideWins = score > 0;
      // The score is the mover's: with Black to move at -1200 both comparisons are false, hence
      // equal, and White gets 1.0.
      result = (side == WHITE) == sideWins ? 1.0 : 0.0;
      break;
    }
    // The streak also grows before drawFromPly: with drawPlies 8 and drawFromPly 40, level scores
    // at plies 33 to 40 end the game at ply 40.
    drawStreak = game.drawScore && score <= game.drawScore && score >= -game.drawScore ? drawStreak + 1 : 0;
    if (game.drawPlies && ply >= game.drawFromPly && drawStreak >= game.drawPlies) break;
    if (!outcome.best || !list.contains(outcome.best)) break;
    pos.recordMove(outcome.best);
  }
  return result;
}

namespace {

// The tuner's positions: quiet (quiescence, counters reset so that it never stops, finds the
// static score) and no mate in sight.
struct QuietPositions : GameVisitor {
  std::vector<std::string> kept;
  void visit(ThreadPool& pool, const Position& pos, Bitboard checkers, const SearchOutcome& outcome) override {
    if (checkers || outcome.score <= -kWinScore || outcome.score >= kWinScore) return;
    if (pool.quiescenceIsStatic(pos)) kept.push_back(fenOf(pos));
  }
};

}  // namespace

std::vector<std::string> selfPlay(const std::vector<std::string>& openings, const SelfPlayOptions& options,
                                  void (*progress)(int, int)) {
  // Sized before the threads start and never resized, so they can fill different slots without a
  // lock.
  std::vector<std::vector<std::string>> games(options.games);
  std::atomic<int> next{0}, finished{0};
  std::mutex progressLock;
  auto run = [&] {
    auto pool = std::make_unique<ThreadPool>();
    pool->setSearchMode(SearchMode::Strong);
    pool->setHashMb(16);
    for (int g; (g = next++) < options.games;) {
      const std::string& opening = openings.empty() ? std::string(sfen) : openings[g % openings.size()];
      SelfPlayGame game;
      game.nodes = options.nodes;
      game.randomPlies = options.randomPlies;
      game.skipPlies = options.skipPlies;
      game.seed = options.seed;
      game.index = static_cast<std::uint64_t>(g);
      QuietPositions quiet;
      double result = playSelfPlayGame(*pool, opening, game, quiet);
      if (result >= 0) {
        const char* r = result == 1.0 ? " | 1" : result == 0.0 ? " | 0" : " | 0.5";
        for (std::string& f : quiet.kept) games[g].push_back(f + r);
      }
      int n = ++finished;
      if (progress) {
        // The lock keeps progress calls from overlapping, but n is taken before it, so a higher
        // count may be reported first.
        std::lock_guard<std::mutex> lock(progressLock);
        progress(n, options.games);
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < (options.threads < 1 ? 1 : options.threads); t++) threads.emplace_back(run);
  for (auto& t : threads) t.join();
  std::vector<std::string> out;
  for (auto& g : games)
    for (auto& line : g) out.push_back(std::move(line));
  return out;
}

}  // namespace quandrel
