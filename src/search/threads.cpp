#include "search/threads.h"

#include <algorithm>

#include "search/search.h"

namespace quandrel {

// The state of a helper as its search starts: it searches the root moves the main worker may play.
void ThreadPool::prepareHelper(Worker& t, const Position& root, const Worker& main) {
  t.pos = root;
  t.limits.root.moves = main.limits.root.moves;
  t.rootRestricted = t.rootFilter = main.rootRestricted;
  t.rootSkipCount = 0;
  t.nodes = t.qnodes = 0;
  t.shownNodes.store(0, std::memory_order_relaxed);
  t.shownQnodes.store(0, std::memory_order_relaxed);
  t.stopped = 0;
  t.evalCount = 0;
  t.pvLength[0] = 0;
  t.pvTable[0][0] = kNoMove;
  t.clearHistory();
  for (int& s : t.rootScore) s = 0;
}

// Iterates until the depth limit or the stop. Helper i starts at depth 1 + i % 2 and, when
// the main worker has begun a deeper iteration meanwhile, goes on at that depth (plus i % 2)
// instead of the next one.
void ThreadPool::helperSearch(Worker& t, int index, int depthLimit) {
  int side = t.pos.sideToMove;
  Bitboard checkers = t.pos.checkersOf(side);
  int ahead = index % 2;
  for (int d = 1 + ahead; d <= depthLimit;) {
    t.iteration = d;
    t.rootScoreFell = 0;
    int score = t.searchRoot(checkers, side, d, -kMate, kMate);
    if (t.stopped) break;
    t.rootScore[d] = score;
    d = std::max(d + 1, t.shared->mainIteration.load(std::memory_order_relaxed) + ahead);
  }
  t.shownNodes.store(t.nodes, std::memory_order_relaxed);
  t.shownQnodes.store(t.qnodes, std::memory_order_relaxed);
}

int hardwareThreads() {
  unsigned n = std::thread::hardware_concurrency();
  return n < 1 ? 1 : n > kMaxThreads ? kMaxThreads : static_cast<int>(n);
}

namespace {
// The worker of a mode, for a helper.
std::unique_ptr<Worker> makeWorker(SearchMode mode) {
  if (mode == SearchMode::Strong) return std::make_unique<StrongWorker>();
  return std::make_unique<ClassicWorker>();
}
}  // namespace

ThreadPool::ThreadPool() {
  for (Worker* w : {static_cast<Worker*>(&classicMain_), static_cast<Worker*>(&strongMain_)}) {
    w->table = &table_;
    w->shared = &shared_;
    w->host = &silentHost_;
  }
}

ThreadPool::~ThreadPool() { resizeHelpers(0, helperMode_); }

void ThreadPool::setThreads(int n) { threadSetting_ = std::clamp(n, 1, kMaxThreads); }
// The table is sized at once, so that no move's time goes into taking its memory; a size set
// during a search (a setting read while pondering) takes effect when the next search starts.
void ThreadPool::setHashMb(int mb) {
  int before = hashSetting_;
  hashSetting_ = std::clamp(mb, kMinHashMb, hashCeiling_);
  if (!progress_.running && !table_.resize(hashSetting_)) hashSetting_ = before;
}

void ThreadPool::setHashCeilingMb(int mb) {
  hashCeiling_ = std::clamp(mb, kMinHashMb, kMaxHashMb);
  if (hashSetting_ > hashCeiling_) setHashMb(hashCeiling_);
}

void ThreadPool::applySettings() {
  table_.resize(hashSetting_);
  resizeHelpers(threadSetting_ - 1, modeSetting_);
  if (modeSetting_ != mode_) {
    mode_ = modeSetting_;
    main_ = mode_ == SearchMode::Strong ? static_cast<Worker*>(&strongMain_) : &classicMain_;
    clearMemory();  // the table's entries and the history counts mean other things in the other mode
  }
  if (networkSetting_ != network_) {
    network_ = networkSetting_;
    clearMemory();  // the table's scores are the other evaluation's
  }
  strongMain_.network_ = network_;
  if (helperMode_ == SearchMode::Strong)
    for (auto& h : helpers_) static_cast<StrongWorker&>(*h).network_ = network_;
}

SearchProgress ThreadPool::progress() const {
  SearchProgress p = progress_;
  const Worker& w = *main_;
  p.stopped = w.stopped != 0;
  p.start = w.limits.start;
  p.iteration = w.iteration;
  p.rootMoves = w.rootMoveCount;
  p.rootMovesStarted = w.rootMovesStarted;
  p.rootMove = w.rootMoveCurrent;
  p.nodes = w.nodes + helperNodes();
  p.qnodes = w.qnodes + helperQnodes();
  p.evals = w.evalCount;
  return p;
}

void ThreadPool::playLine(const Move* line, int length) {
  for (int i = 0; i < length; i++) main_->pvTable[0][i] = line[i];
  main_->pvLength[0] = length;
}

bool ThreadPool::quiescenceIsStatic(const Position& pos) {
  Worker& w = *main_;
  w.pos = pos;
  w.resetCounters();  // so that the quiescence search never stops
  int side = pos.sideToMove;
  int stat = w.staticScore(side);
  return w.quiescenceScore(side) == stat;
}

void ThreadPool::clearMemory() {
  table_.clear();
  main_->clearOrdering();
}

void ThreadPool::resizeHelpers(int n, SearchMode mode) {
  if (n == static_cast<int>(helpers_.size()) && mode == helperMode_) return;
  {
    std::lock_guard<std::mutex> lock(m_);
    quit_ = true;
  }
  shared_.helpersStop.store(true);
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  helpers_.clear();
  quit_ = false;
  helperMode_ = mode;
  for (int i = 0; i < n; i++) {
    helpers_.push_back(makeWorker(mode));
    Worker& w = *helpers_.back();
    w.helper = true;
    w.table = &table_;
    w.shared = &shared_;
    w.host = &silentHost_;
  }
  unsigned g = generation_;
  for (int i = 0; i < n; i++) threads_.emplace_back([this, i, g] { helperLoop(i, g); });
}

// Called by the main worker's thread while the helpers wait.
void ThreadPool::startHelpers(const Position& root, int depthLimit) {
  shared_.mainIteration.store(0, std::memory_order_relaxed);
  if (helpers_.empty()) return;
  for (auto& h : helpers_) prepareHelper(*h, root, *main_);
  shared_.helpersStop.store(false);
  {
    std::lock_guard<std::mutex> lock(m_);
    depthLimit_ = depthLimit;
    running_ = static_cast<int>(helpers_.size());
    generation_++;
  }
  wake_.notify_all();
}

void ThreadPool::stopHelpers() {
  if (helpers_.empty()) return;
  shared_.helpersStop.store(true);
  std::unique_lock<std::mutex> lock(m_);
  done_.wait(lock, [this] { return running_ == 0; });
}

NodeCount ThreadPool::helperCount(bool quiescence) const {
  NodeCount n = 0;
  for (const auto& h : helpers_) n += (quiescence ? h->shownQnodes : h->shownNodes).load(std::memory_order_relaxed);
  return n;
}

void ThreadPool::helperLoop(int i, unsigned seen) {
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
    if (quit_) return;
    seen = generation_;
    int limit = depthLimit_;
    lock.unlock();
    helperSearch(*helpers_[i], i + 1, limit);
    lock.lock();
    if (--running_ == 0) done_.notify_all();
  }
}

// The number of root moves of w's position that the search may play.
int ThreadPool::searchableRootMoves(Worker& w, Bitboard checkers, int side) {
  MoveList& list = w.lists[0];
  w.pos.generateMoves(checkers, side, list);
  int n = 0;
  for (Move m : list) n += !w.skipsAtRoot(m);
  return n;
}

// Keeps the line just searched as w's line k.
void ThreadPool::keepLine(Worker& w, int k, int score) {
  Worker::RootLine& line = w.rootLines[k];
  line.score = score;
  line.length = w.pvLength[0];
  for (int i = 0; i < line.length; i++) line.pv[i] = w.pvTable[0][i];
}

// The lines after the first of an iteration that reports several: each searches the root
// without the moves of the lines found before it, trying the move of the same line of the last
// iteration first. The lines are then ranked by score (the first line's move stays first among
// equals) and the best one becomes the principal variation. Returns the number of lines found.
int ThreadPool::searchMoreLines(Worker& w, Bitboard checkers, int side, int it, int wanted, Move* lastFirst) {
  int fell = w.rootScoreFell;
  int found = 1;
  keepLine(w, 0, w.rootScore[it]);
  for (int k = 1; k < wanted && !w.stopped; k++) {
    w.rootSkip[w.rootSkipCount++] = w.rootLines[k - 1].pv[0];
    w.rootFilter = true;
    w.pvTable[0][0] = lastFirst[k];
    int score = w.searchRoot(checkers, side, it, -kMate, kMate);
    if (w.stopped || w.pvLength[0] == 0) break;
    keepLine(w, k, score);
    found++;
  }
  w.rootSkipCount = 0;
  w.rootFilter = w.rootRestricted;
  w.rootScoreFell = fell;
  std::stable_sort(w.rootLines, w.rootLines + found,
                   [](const Worker::RootLine& a, const Worker::RootLine& b) { return a.score > b.score; });
  const Worker::RootLine& best = w.rootLines[0];
  for (int i = 0; i < best.length; i++) w.pvTable[0][i] = best.pv[i];
  w.pvLength[0] = best.length;
  w.rootScore[it] = best.score;
  for (int k = 0; k < found; k++) lastFirst[k] = w.rootLines[k].pv[0];
  return found;
}

SearchOutcome ThreadPool::think(const Position& root, const SearchLimits& searchLimits, SearchHost& host) {
  applySettings();
  Worker& w = *main_;
  w.pos = root;
  w.limits = searchLimits;
  w.host = &host;
  w.timing = &w.timeManager();
  w.timing->begin(w.limits);
  w.resetCounters();
  int side = w.pos.sideToMove;
  Bitboard checkers = w.pos.checkersOf(side);
  w.rootRestricted = w.rootFilter = w.limits.root.moves.size > 0;
  w.rootSkipCount = 0;
  w.rootLineCount = 0;
  int multiPv = std::clamp(w.limits.root.multiPv, 1, kMaxMultiPv);
  int wanted = multiPv > 1 ? std::min(multiPv, searchableRootMoves(w, checkers, side)) : 1;
  Move lastFirst[kMaxMultiPv] = {};
  const SearchLimits& limits = w.limits;  // the host may bring ponder, infinite and start up to date
  // At least one iteration always runs, and never more than the score table holds.
  int limit = limits.depth < 1 ? 1 : limits.depth > kMaxPly - 1 ? kMaxPly - 1 : limits.depth;
  std::int64_t elapsed = 0;
  progress_.running = true;
  startHelpers(root, limit);
  for (w.iteration = 1; w.iteration <= limit; w.iteration++) {
    int it = w.iteration;
    w.rootScoreFell = 0;
    w.rootEffort.clear();
    w.rootScore[it] = w.searchIteration(checkers, side, it);
    w.rootEffort.close(w.nodes + w.qnodes);
    elapsed = host.nowMs() - limits.start;
    // Stopped before any root move was searched: the last complete iteration stands.
    if (w.stopped && w.pvLength[0] == 0) {
      w.iteration--;
      break;
    }
    if (wanted > 1 && w.pvLength[0] > 0) {
      int found = w.stopped ? 1 : searchMoreLines(w, checkers, side, it, wanted, lastFirst);
      if (w.stopped && found == 1) keepLine(w, 0, w.rootScore[it]);
      w.rootLineCount = found;
      elapsed = host.nowMs() - limits.start;
      for (int k = 0; k < found; k++) {
        const Worker::RootLine& line = w.rootLines[k];
        host.iterationDone({it, line.score, w.seldepth > it ? w.seldepth : it, elapsed, nodesSearched(), line.pv,
                            line.length, k + 1, multiPv});
      }
    } else if (w.pvLength[0] > 0) {
      host.iterationDone({it, w.rootScore[it], w.seldepth > it ? w.seldepth : it, elapsed, nodesSearched(),
                          w.pvTable[0], w.pvLength[0]});
    }
    // A mate search ends with a mate in at most the moves asked for.
    if (limits.root.mate > 0 && w.rootScore[it] >= kMate - (2 * limits.root.mate - 1)) break;
    // A mate within the depth searched needs no deeper search; the time manager says when the
    // clock's share is spent (it learns of every iteration, pondered ones included).
    bool timeSpent = !w.stopped && w.timing->iterationEnds(w, elapsed);
    if (!limits.ponder && (it >= kMate - w.rootScore[it] || (!limits.infinite && timeSpent))) break;
    if (w.stopped) break;
  }
  stopHelpers();
  progress_.running = false;
  int depth = w.iteration < limit ? w.iteration : limit;
  setFinished(depth, elapsed);
  w.host = &silentHost_;
  w.timing = nullptr;
  return {w.pvTable[0][0], depth, w.rootScore[depth], elapsed};
}

}  // namespace quandrel
