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
  // Clamped to kMinHashMb..hashCeilingMb(); the table is sized at once unless a search runs (a
  // size for which there is no memory leaves the table and the setting as they were).
  void setHashMb(int mb);
  int hashMb() const { return hashSetting_; }
  // The most a size setting may ask for: kMaxHashMb unless a host lowers it (one that runs many
  // sessions in one process, each of which may ask for the most); a larger size is held to it.
  void setHashCeilingMb(int mb);
  int hashCeilingMb() const { return hashCeiling_; }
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

  TranspositionTable& table() { return table_; }
  const TranspositionTable& table() const { return table_; }
  // The searches as they stand: the running one, or the last one (see SearchProgress).
  SearchProgress progress() const;
  void setFinished(int depth, std::int64_t elapsed) {
    progress_.finishedDepth = depth;
    progress_.finishedElapsed = elapsed;
  }

  // What the game tells the search between searches:
  // a move begins (its counts start from zero);
  void resetCounters() { main_->resetCounters(); }
  // a game move was played (the killers move one ply towards the root, the history ages);
  void ageOrdering() { main_->ageOrdering(); }
  // a move was chosen without a search (the next search does not try the last one's best
  // move first: in a new game it may be legal again);
  void forgetRootMove() { main_->forgetRootMove(); }
  // the game plays this line instead of the last search's (a limited strength's choice): the
  // next search tries its first move first, and rootLineMove reads it.
  void playLine(const Move* line, int length);
  // The move at index i of the root's line as the last search left it (or playLine set it):
  // the principal variation's moves, and beyond its end what earlier iterations found there.
  Move rootLineMove(int i) const { return main_->pvTable[0][i]; }

  // Whether the quiescence search of pos finds its static score (a quiet position), for the
  // self-play's choice of positions.
  bool quiescenceIsStatic(const Position& pos);

  // The nodes and quiescence nodes the helpers have searched since they were started: up to the
  // last poll of each while they run, exact once the search has returned.
  NodeCount helperNodes() const { return helperCount(false); }
  NodeCount helperQnodes() const { return helperCount(true); }
  // The nodes of both kinds of all workers.
  NodeCount nodesSearched() const { return main_->nodes + main_->qnodes + helperNodes() + helperQnodes(); }

 private:
  // The driver's steps (search/threads.cpp).
  static void prepareHelper(Worker& t, const Position& root, const Worker& main);
  static void helperSearch(Worker& t, int index, int depthLimit);
  static int searchableRootMoves(Worker& w, Bitboard checkers, int side);
  static void keepLine(Worker& w, int k, int score);
  static int searchMoreLines(Worker& w, Bitboard checkers, int side, int it, int wanted, Move* lastFirst);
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
  SearchProgress progress_;  // running and finished: the rest is read from the workers
  int threadSetting_ = 1;
  int hashSetting_ = kDefaultHashMb;
  int hashCeiling_ = kMaxHashMb;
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
