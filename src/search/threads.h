// The parallel search: a main worker, searched on the caller's thread, and helper threads that
// search the same root at the same time, each on its own copy of the position and with its own
// tables and counters, sharing only the transposition table, so that what one finds orders and
// cuts the others' trees. The main worker keeps the clock, the host and the decision; the
// helpers start and stop with its search and vary their depth, half of them one iteration ahead.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/position.h"
#include "search/classic.h"
#include "search/hash.h"
#include "search/strong/worker.h"
#include "search/think.h"
#include "search/worker.h"

namespace quandrel {

inline constexpr int kMaxThreads = 256;

// Whether the strong search evaluates with the built-in network unless told otherwise.
inline constexpr bool kStrongNetworkByDefault = true;

// The machine's hardware threads (at least 1, at most kMaxThreads).
int hardwareThreads();

class ThreadPool {
 public:
  ThreadPool();
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The settings of the searches. They take effect when the next search starts
  // (applySettings), never in the middle of one.
  void setThreads(int n);  // clamped to 1..kMaxThreads
  int threads() const { return threadSetting_; }
  void setHashMb(int mb);  // clamped to kMinHashMb..kMaxHashMb
  int hashMb() const { return hashSetting_; }
  // Classic or strong: the search every worker runs. A change clears the table, whose entries
  // the two searches read differently, and the new search's killers and history.
  void setSearchMode(SearchMode mode) { modeSetting_ = mode; }
  SearchMode searchMode() const { return modeSetting_; }
  // The network the strong search evaluates with, or nullptr for its hand-made evaluation (the
  // caller keeps the network while the pool may use it). A change clears the table.
  void setNetwork(const nnue::Network* net) { networkSetting_ = net; }
  const nnue::Network* network() const { return networkSetting_; }
  // At the start of a search: the table and the helper threads as the settings ask (a resized
  // table starts empty). Nothing is allocated while a search runs.
  void applySettings();

  // Searches root for the side to move within limits (whose start the caller sets) for host.
  SearchOutcome think(const Position& root, const SearchLimits& limits, SearchHost& host);

  // Forgets everything earlier searches learnt: the table, killers, history and PV table, so
  // that a search depends only on its position and limits.
  void clearMemory();

  Worker& main() { return *main_; }
  const Worker& main() const { return *main_; }
  TranspositionTable& table() { return table_; }
  const TranspositionTable& table() const { return table_; }
  // Whether a search runs, and the depth and time the last one reached.
  const SearchProgress& progress() const { return progress_; }
  void setFinished(int depth, std::int64_t elapsed) {
    progress_.finishedDepth = depth;
    progress_.finishedElapsed = elapsed;
  }

  // The nodes and quiescence nodes the helpers have searched since they were started: up to the
  // last poll of each while they run, exact once the search has returned.
  NodeCount helperNodes() const { return helperCount(false); }
  NodeCount helperQnodes() const { return helperCount(true); }
  // The nodes of both kinds of all workers.
  NodeCount nodesSearched() const { return main_->nodes + main_->qnodes + helperNodes() + helperQnodes(); }

 private:
  friend struct SearchInternals;  // the unit tests' look at the workers
  void resizeHelpers(int n, SearchMode mode);
  void startHelpers(const Position& root, int depthLimit);
  void stopHelpers();
  NodeCount helperCount(bool quiescence) const;
  void helperLoop(int i, unsigned seen);

  TranspositionTable table_;
  SharedSearch shared_;
  SearchHost silentHost_;  // the host of a worker that is not searching for anyone
  // The main workers of both searches are members, not allocated: in a pool of static storage
  // their tables stay untouched (and zero) until a search writes them, so an idle engine holds
  // a few MB. main_ is the one of the mode the workers search with.
  ClassicWorker classicMain_;
  StrongWorker strongMain_;
  Worker* main_ = &classicMain_;
  SearchProgress progress_;
  int threadSetting_ = 1;
  int hashSetting_ = kDefaultHashMb;
  SearchMode modeSetting_ = SearchMode::Classic;
  SearchMode mode_ = SearchMode::Classic;  // the mode the workers search with
  const nnue::Network* networkSetting_ = kStrongNetworkByDefault ? &nnue::defaultNetwork() : nullptr;
  const nnue::Network* network_ = networkSetting_;
  // The helpers and the hand-over from the main worker. A helper waits for a new generation,
  // searches, and counts itself out of running when it is done.
  std::vector<std::unique_ptr<Worker>> helpers_;
  SearchMode helperMode_ = SearchMode::Classic;  // the search the helpers run
  std::vector<std::thread> threads_;
  std::mutex m_;
  std::condition_variable wake_, done_;
  unsigned generation_ = 0;
  int running_ = 0;
  int depthLimit_ = 0;
  bool quit_ = false;
};

}  // namespace quandrel
