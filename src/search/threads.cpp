#include "search/threads.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "search/hash.h"
#include "search/search.h"

namespace quandrel {

namespace {

int threadSetting = 1;
int hashSetting = kDefaultHashMb;

// The helpers: their boards and threads, and the hand-over from the main thread. A helper
// waits for a new generation, searches, and counts itself out of running when it is done.
class HelperPool {
 public:
  ~HelperPool() { resize(0); }

  int size() const { return static_cast<int>(boards_.size()); }

  void resize(int n) {
    if (n == size()) return;
    {
      std::lock_guard<std::mutex> lock(m_);
      quit_ = true;
    }
    helpersStop.store(true);
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    boards_.clear();
    quit_ = false;
    for (int i = 0; i < n; i++) {
      boards_.push_back(std::make_unique<SearchThread>());
      boards_.back()->helper = true;
    }
    unsigned g = generation_;
    for (int i = 0; i < n; i++) threads_.emplace_back([this, i, g] { loop(i, g); });
  }

  void start(int depthLimit) {
    if (boards_.empty()) return;
    for (auto& b : boards_) prepare(*b);
    helpersStop.store(false);
    {
      std::lock_guard<std::mutex> lock(m_);
      depthLimit_ = depthLimit;
      running_ = size();
      generation_++;
    }
    wake_.notify_all();
  }

  void stop() {
    if (boards_.empty()) return;
    helpersStop.store(true);
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [this] { return running_ == 0; });
  }

  NodeCount nodes(bool quiescence) const {
    NodeCount n = 0;
    for (const auto& b : boards_) n += (quiescence ? b->shownQnodes : b->shownNodes).load(std::memory_order_relaxed);
    return n;
  }

 private:
  // Called by the main thread while the helper waits.
  static void prepare(SearchThread& t) {
    t.copyPosition(game);
    t.nodes = t.qnodes = 0;
    t.shownNodes.store(0, std::memory_order_relaxed);
    t.shownQnodes.store(0, std::memory_order_relaxed);
    t.sabort = 0;
    t.evalCount = 0;
    t.pvlength[0] = 0;
    t.pvTable[0][0] = kNoMove;
    for (Move& k : t.killer) k = kNoMove;
    std::memset(t.historyTable, 0, sizeof t.historyTable);
    std::memset(t.rootScore, 0, sizeof t.rootScore);
  }

  // Iterates until the depth limit or the stop. Helper i starts at depth 1 + i % 2 and, when
  // the main thread has begun a deeper iteration meanwhile, goes on at that depth (plus i % 2)
  // instead of the next one.
  static void search(SearchThread& t, int index, int depthLimit) {
    int side = t.sideToMove;
    Bitboard checkers = t.checkersOf(side);
    int ahead = index % 2;
    for (int d = 1 + ahead; d <= depthLimit;) {
      t.iteration = d;
      t.noabort = 0;
      int score = t.search(checkers, side, d, 0, -kMate, kMate, true, false);
      if (t.sabort) break;
      t.rootScore[d] = score;
      d = std::max(d + 1, mainIteration.load(std::memory_order_relaxed) + ahead);
    }
    t.shownNodes.store(t.nodes, std::memory_order_relaxed);
    t.shownQnodes.store(t.qnodes, std::memory_order_relaxed);
  }

  void loop(int i, unsigned seen) {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
      if (quit_) return;
      seen = generation_;
      int limit = depthLimit_;
      lock.unlock();
      search(*boards_[i], i + 1, limit);
      lock.lock();
      if (--running_ == 0) done_.notify_all();
    }
  }

  std::vector<std::unique_ptr<SearchThread>> boards_;
  std::vector<std::thread> threads_;
  std::mutex m_;
  std::condition_variable wake_, done_;
  unsigned generation_ = 0;
  int running_ = 0;
  int depthLimit_ = 0;
  bool quit_ = false;
};

HelperPool& pool() {
  static HelperPool p;
  return p;
}

}  // namespace

int hardwareThreads() {
  unsigned n = std::thread::hardware_concurrency();
  return n < 1 ? 1 : n > kMaxThreads ? kMaxThreads : static_cast<int>(n);
}

void setSearchThreads(int n) { threadSetting = std::clamp(n, 1, kMaxThreads); }
int searchThreads() { return threadSetting; }
void setHashMb(int mb) { hashSetting = std::clamp(mb, kMinHashMb, kMaxHashMb); }
int hashMb() { return hashSetting; }

void applySearchSettings() {
  resizeHashTables(hashSetting);
  pool().resize(threadSetting - 1);
}

void startHelpers(int depthLimit) {
  mainIteration.store(0, std::memory_order_relaxed);
  pool().start(depthLimit);
}

void stopHelpers() { pool().stop(); }

NodeCount helperNodes() { return pool().nodes(false); }
NodeCount helperQnodes() { return pool().nodes(true); }

}  // namespace quandrel
