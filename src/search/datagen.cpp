#include "search/datagen.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "board/fen.h"
#include "search/selfplay.h"
#include "search/threads.h"

namespace quandrel {

namespace {

// The games' shape: positions of the first kSkipPlies plies after the random moves are too
// alike from game to game to keep; an opening scored beyond kMaxOpeningScore after its random
// moves is given up (its game would teach little); a game whose score stays within kDrawScore
// for kDrawPlies plies from ply kDrawFromPly on is adjudicated drawn.
constexpr int kSkipPlies = 4;
constexpr int kMaxOpeningScore = 400;
constexpr int kDrawScore = 8;
constexpr int kDrawPlies = 12;
constexpr int kDrawFromPly = 80;
constexpr int kProgressSeconds = 10;

struct KeptPositions : GameVisitor {
  int maxScore = 0;
  std::vector<PackedPosition> kept;
  // Kept: not in check, the best move no capture or promotion, the score not near mate.
  void visit(ThreadPool&, const Position& pos, Bitboard checkers, const SearchOutcome& outcome) override {
    if (checkers || !outcome.best || outcome.best.captured() || outcome.best.promotion()) return;
    if (outcome.score > maxScore || outcome.score < -maxScore) return;
    int white = pos.sideToMove == WHITE ? outcome.score : -outcome.score;
    kept.push_back(packPosition(pos, white, 0, 0));
  }
};

// The game index after the highest one in the file (0 for an empty one); a record written in
// part at the end (a run stopped while writing) is cut off.
bool resumePoint(const std::string& path, std::uint32_t& next) {
  next = 0;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return true;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return false;
  std::uintmax_t whole = size / sizeof(PackedPosition) * sizeof(PackedPosition);
  if (whole != size) {
    std::fprintf(stderr, "datagen: cutting a part record off the end of %s\n", path.c_str());
    std::filesystem::resize_file(path, whole, error);
    if (error) return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  PackedPosition r;
  while (std::fread(&r, sizeof r, 1, f) == 1)
    if (r.game + 1 > next) next = r.game + 1;
  std::fclose(f);
  return true;
}

// What the threads share: the next game, the file and the counts for the progress line.
struct DatagenRun {
  std::mutex lock;
  std::condition_variable done;
  std::FILE* file = nullptr;
  std::atomic<std::uint32_t> next{0};
  std::uint32_t first = 0;
  long positions = 0, games = 0;
  int running = 0;
  bool writeFailed = false;
};

void playGames(DatagenRun& run, const std::vector<std::string>& openings, const DatagenOptions& o) {
  auto pool = std::make_unique<ThreadPool>();
  pool->setSearchMode(SearchMode::Strong);
  pool->setHashMb(16);
  for (std::uint32_t g; (g = run.next++) < static_cast<std::uint32_t>(o.games);) {
    SelfPlayGame game;
    game.nodes = o.nodes;
    game.randomPlies = o.randomPlies + static_cast<int>(g % 3);
    game.skipPlies = kSkipPlies;
    game.maxOpeningScore = kMaxOpeningScore;
    game.drawScore = kDrawScore;
    game.drawPlies = kDrawPlies;
    game.drawFromPly = kDrawFromPly;
    game.seed = o.seed;
    game.index = g;
    KeptPositions kept;
    kept.maxScore = o.maxScore;
    const std::string& opening = openings.empty() ? std::string(sfen) : openings[g % openings.size()];
    double result = playSelfPlayGame(*pool, opening, game, kept);
    if (result < 0) continue;
    std::uint8_t r = result == 1.0 ? 2 : result == 0.0 ? 0 : 1;
    for (PackedPosition& p : kept.kept) p.result = r, p.game = g;
    std::lock_guard<std::mutex> guard(run.lock);
    std::size_t n = kept.kept.size();
    if (n && (std::fwrite(kept.kept.data(), sizeof(PackedPosition), n, run.file) != n || std::fflush(run.file)))
      run.writeFailed = true;
    run.positions += static_cast<long>(n);
    run.games++;
  }
  std::lock_guard<std::mutex> guard(run.lock);
  run.running--;
  run.done.notify_all();
}

}  // namespace

PackedPosition packPosition(const Position& pos, int whiteScore, int whiteResult, std::uint32_t game) {
  PackedPosition p{};
  p.occupied = pos.occupied();
  int n = 0;
  for (Bitboard b = p.occupied; b; n++) {
    int s = popLsb(b);
    int code = pos.pieceOn(s) | ((pos.colors[BLACK] >> s & 1) << 3);
    p.pieces[n / 2] |= static_cast<std::uint8_t>(code << (4 * (n & 1)));
  }
  p.score = static_cast<std::int16_t>(whiteScore);
  p.result = static_cast<std::uint8_t>(whiteResult);
  p.sideToMove = static_cast<std::uint8_t>(pos.sideToMove);
  p.game = game;
  return p;
}

bool generateData(const std::vector<std::string>& openings, const DatagenOptions& o, void (*progress)(const char*)) {
  DatagenRun run;
  std::uint32_t first = 0;
  if (!resumePoint(o.out, first)) return false;
  run.first = first;
  run.next = first;
  run.file = std::fopen(o.out.c_str(), "ab");
  if (!run.file) return false;
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  run.running = o.threads < 1 ? 1 : o.threads;
  for (int t = 0; t < run.running; t++) threads.emplace_back([&] { playGames(run, openings, o); });
  {
    std::unique_lock<std::mutex> guard(run.lock);
    while (!run.done.wait_for(guard, std::chrono::seconds(kProgressSeconds), [&] { return run.running == 0; })) {
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      long left = o.games - static_cast<long>(first) - run.games;
      double eta = run.games ? seconds * static_cast<double>(left) / static_cast<double>(run.games) : 0;
      char line[160];
      std::snprintf(line, sizeof line, "datagen: %ld positions, %ld games (%u..%d), %.0f positions/s, %.0f s left",
                    run.positions, run.games, first, o.games, static_cast<double>(run.positions) / seconds, eta);
      if (progress) progress(line);
    }
  }
  for (auto& t : threads) t.join();
  bool ok = std::fclose(run.file) == 0 && !run.writeFailed;
  if (progress) {
    char line[120];
    std::snprintf(line, sizeof line, "datagen: %ld positions from %ld games", run.positions, run.games);
    progress(line);
  }
  return ok;
}

}  // namespace quandrel
