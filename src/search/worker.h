// What every search thread owns, whichever search it runs: its copy of the position, its move
// lists, PV table and counters, the limits of the running search and its host, and the root's
// bookkeeping (the moves it may play, the lines it reports). The two searches derive from it
// (search/classic.h, search/strong/worker.h), each with its own move order, history and table
// entries; the iterative-deepening driver (search/threads.cpp) reaches a search through the
// virtual root entry below, once per iteration, so no node of either search tests a mode.
// The transposition table, the stop flag and the main thread's iteration are the pool's,
// shared by all its workers (search/threads.h).
#pragma once

#include <atomic>

#include "board/position.h"
#include "search/hash.h"
#include "search/params.h"
#include "search/think.h"
#include "search/time.h"

namespace quandrel {

// The search looks at the clock and for input once per kPollNodes nodes, quiescence nodes
// included: often enough that a move ends within a few milliseconds of its hard limit.
inline constexpr NodeCount kPollNodes = 1024;

// The state the workers of one pool share while they search.
struct SharedSearch {
  std::atomic<bool> helpersStop{false};  // set by the main worker when the helpers must stop
  std::atomic<int> mainIteration{0};     // the depth of the main worker's running iteration
};

// The nodes of both kinds the main worker spent on each root move in the running iteration
// (its re-searches included), for the time manager: a best move that takes most of them is
// an easy one.
class RootEffort {
 public:
  void clear() { count_ = 0, current_ = -1; }
  // The search of move begins at the node count now (and the last one's ends).
  void start(Move move, NodeCount now) {
    close(now);
    int i = 0;
    while (i < count_ && moves_[i] != move) i++;
    if (i == count_ && count_ < kMaxMoves) nodes_[count_++] = 0, moves_[i] = move;
    if (i < count_) current_ = i, mark_ = now;
  }
  // The running move's search ends at the node count now.
  void close(NodeCount now) {
    if (current_ >= 0) nodes_[current_] += now - mark_;
    current_ = -1;
  }
  NodeCount of(Move move) const {
    for (int i = 0; i < count_; i++)
      if (moves_[i] == move) return nodes_[i];
    return 0;
  }
  NodeCount total() const {
    NodeCount n = 0;
    for (int i = 0; i < count_; i++) n += nodes_[i];
    return n;
  }

 private:
  Move moves_[kMaxMoves];
  NodeCount nodes_[kMaxMoves];
  int count_ = 0;
  int current_ = -1;
  NodeCount mark_ = 0;
};

// Its state is the pool's to set and read (search/threads.h) and its searches' to use: the
// protocols see a search only through its host's reports and the pool's outcome and progress.
class Worker {
 public:
  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  virtual ~Worker() = default;

 protected:
  friend class ThreadPool;
  friend class ClassicTime;  // the time managers read the iteration's outcome (search/time.h)
  friend class StrongTime;
  friend struct SearchInternals;  // the unit tests' look inside (tests/unit/search_internals.h)

  Position pos;                        // the position searched, with its record
  MoveList lists[kMaxPly];             // row ply: the moves of the node at that ply
  int moveScores[kMaxPly][kMaxMoves];  // the fixed part of the ordering scores of lists
  Move pvTable[kMaxPly][kMaxPly];      // row ply holds the best line found from that ply
  int pvLength[kMaxPly];               // the row's line ends before this index
  NodeCount nodes;                     // main search nodes
  NodeCount qnodes;                    // quiescence nodes
  NodeCount nullTries;                 // null moves tried
  NodeCount reducedMoves;              // late moves searched shallower
  int evalCount;                       // evaluations made by this search
  int stopped;                         // 1 once the search must stop
  int rootScoreFell;                   // 1 while the root score has fallen, so the soft time limit waits
  int iteration;                       // the depth being searched
  int seldepth;                        // the deepest ply a quiescence node of this search reached
  int rootScore[kMaxPly];              // the score of each finished iteration
  // The main worker's progress at the root, for the status line: the number of legal root
  // moves, how many of them the iteration has begun, and the one it searches now.
  int rootMoveCount;
  int rootMovesStarted;
  Move rootMoveCurrent;
  // The root moves the search leaves out: rootRestricted when limits.root lists the moves it
  // may play, and the first rootSkipCount moves of rootSkip (the lines an iteration has found
  // already, when it reports several). rootFilter is set when either applies.
  bool rootFilter = false;
  bool rootRestricted = false;
  int rootSkipCount = 0;
  Move rootSkip[kMaxMultiPv];
  bool skipsAtRoot(Move m) const {
    if (rootRestricted && !limits.root.moves.contains(m)) return true;
    for (int k = 0; k < rootSkipCount; k++)
      if (rootSkip[k] == m) return true;
    return false;
  }
  // The lines of the main worker's last iteration when it reports several, best first.
  struct RootLine {
    int score;
    int length;
    Move pv[kMaxPly];
  };
  RootLine rootLines[kMaxMultiPv];
  int rootLineCount = 0;
  RootEffort rootEffort;  // the main worker's nodes per root move in the running iteration
  bool helper = false;    // a helper: it stops with the main worker's search and reports nothing
  std::atomic<NodeCount> shownNodes{0}, shownQnodes{0};  // a helper's counts as of its last poll

  // The numbers both searches share (the null move, internal deepening, the root's time rule).
  SearchParams params = kDefaultParams;
  SearchLimits limits;                  // the limits of the running search (the main worker's)
  SearchHost* host = nullptr;           // who the main worker reports to while it searches
  TranspositionTable* table = nullptr;  // the pool's table
  SharedSearch* shared = nullptr;       // the pool's shared state
  TimeManager* timing = nullptr;        // the running search's time manager (the main worker's)
  ClassicTime classicTime_;             // the classic rule, for a search without a manager of its own

  // The root of one iteration searched in the window (alpha, beta) (the whole window for a
  // helper and for the further lines of an iteration).
  virtual int searchRoot(Bitboard checkers, int side, int depth, int alpha, int beta) = 0;
  // One iteration of the main worker: its search's choice of window around the last score.
  virtual int searchIteration(Bitboard checkers, int side, int depth) = 0;
  // The static score of pos for side (material included), and the quiescence search's score
  // of it in the full window, for the self-play's choice of quiet positions.
  virtual int staticScore(int side) = 0;
  virtual int quiescenceScore(int side) = 0;
  // After every game move: the killers move one ply towards the root, the history ages.
  virtual void ageOrdering() = 0;
  // Forgets the killers and the history.
  virtual void clearHistory() = 0;
  // How this search spends its clock (asked once as a search begins): the classic rule unless
  // the search has a manager of its own.
  virtual TimeManager& timeManager() { return classicTime_; }

  // The material the side to move wins or loses by the exchange move starts (search/exchange.h).
  int staticExchange(Move move);
  // The best-move table's move for this position, when it is a legal move of side here.
  Move tableMove(HashKey key, int side) {
    Move m = table->probeMove(key);
    return m && pos.isLegalMove(m, side) ? m : kNoMove;
  }
  // After a move chosen without a search (from the book): the next search does not try the
  // last search's best move first (in a new game it may be legal again; the book move itself
  // never is, its square being empty).
  void forgetRootMove() { pvTable[0][0] = kNoMove; }
  // Clears the node, evaluation and iteration counts and the stop flag, as a search begins.
  void resetCounters();
  // Forgets the killers, the history and the PV table.
  void clearOrdering();

  // Called after counting a node of either kind.
  void pollNode() {
    if (((nodes + qnodes) & (kPollNodes - 1)) == 0) poll();
  }
  void poll();
  // The draw rules of a node below the root: true when the node ends, with its score in
  // result (0, or a mate given on the hundredth half-move). In search/search.h.
  bool drawn(Bitboard checkers, int side, int ply, HashKey key, int& result);
  // The move at index i of the root's line when it is legal for side in pos (whose legal
  // moves are left in the list of ply 0).
  Move legalPvMove(int side, int i);
  // The root's first move (the previous iteration's best), with the main worker's progress
  // counts set for the iteration of this depth. In search/search.h.
  Move rootFirstMove(int side, int depth);
  // A root move the search may play is about to be searched: the main worker reports it.
  void rootMoveStarts(Move move) {
    rootMovesStarted++;
    rootMoveCurrent = move;
    rootEffort.start(move, nodes + qnodes);
    host->rootMoveStarted(move, rootMovesStarted);
  }
  // A PV node's first move searched at the root: whether the score fell far enough below the
  // last iteration's for the search to go on past the soft limit.
  void rootScoreChecked(int score) {
    rootScoreFell = iteration > 1 && score < rootScore[iteration - 1] - params.rootScoreDrop;
  }
  // A new best move of a PV node: its line is the move and the line below it.
  void recordPvMove(Move move, int ply, int score) {
    pvTable[ply][ply] = move;
    for (int k = ply + 1; k < pvLength[ply + 1]; k++) pvTable[ply][k] = pvTable[ply + 1][k];
    pvLength[ply] = pvLength[ply + 1];
    if (ply == 0 && iteration > 1 && score >= rootScore[iteration - 1] - params.rootScoreRecovered) rootScoreFell = 0;
  }
};

}  // namespace quandrel
