// What one search thread owns: its copy of the position, its move lists, killers, history, PV
// table and counters, the parameter set it searches with and the limits of the running search.
// The transposition table, the stop flag and the main thread's iteration are the pool's, shared
// by all its workers (search/threads.h).
#pragma once

#include <atomic>

#include "board/position.h"
#include "eval/eval.h"
#include "eval/nnue/accumulator.h"
#include "eval/strong_eval.h"
#include "search/hash.h"
#include "search/params.h"
#include "search/think.h"

namespace quandrel {

inline constexpr int kKillerSlots = 128;   // one killer per ply, aged towards the root after a game move
inline constexpr int kHistorySize = 4096;  // indexed by the move's from and to squares (Move::squares)

// The search looks at the clock and for input once per kPollNodes nodes, quiescence nodes
// included: often enough that a move ends within a few milliseconds of its hard limit.
inline constexpr NodeCount kPollNodes = 1024;

// The state the workers of one pool share while they search.
struct SharedSearch {
  std::atomic<bool> helpersStop{false};  // set by the main worker when the helpers must stop
  std::atomic<int> mainIteration{0};     // the depth of the main worker's running iteration
};

class Worker {
 public:
  Position pos;                        // the position searched, with its record
  MoveList lists[kMaxPly];             // row ply: the moves of the node at that ply
  int moveScores[kMaxPly][kMaxMoves];  // the fixed part of the ordering scores of lists
  Move pvTable[kMaxPly][kMaxPly];      // row ply holds the best line found from that ply
  int pvLength[kMaxPly];               // the row's line ends before this index
  Move killer[kKillerSlots];
  Move killer2[kKillerSlots];  // the strong search's second killer (the one killer before it)
  int history[kHistorySize];
  NodeCount nodes;         // main search nodes
  NodeCount qnodes;        // quiescence nodes
  NodeCount nullTries;     // null moves tried
  NodeCount reducedMoves;  // late moves searched one ply shallower
  int evalCount;           // evaluations made by this search
  int stopped;             // 1 once the search must stop
  int rootScoreFell;       // 1 while the root score has fallen, so the soft time limit waits
  int iteration;           // the depth being searched
  int seldepth;            // the deepest ply a quiescence node of this search reached
  int rootScore[kMaxPly];  // the score of each finished iteration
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
  bool helper = false;  // a helper: it stops with the main worker's search and reports nothing
  std::atomic<NodeCount> shownNodes{0}, shownQnodes{0};  // a helper's counts as of its last poll

  PawnTable pawnTable;  // the strong evaluation's pawn terms (a cache: it needs no clearing)
  // The strong search's network, when it evaluates with one (never in the classic search), and
  // its hidden values along the searched line.
  const nnue::Network* network = nullptr;
  nnue::AccumulatorStack accumulators;
  SearchParams params = kDefaultParams;  // the tunable numbers this worker searches with
  SearchLimits limits;                   // the limits of the running search (the main worker's)
  SearchHost* host = nullptr;            // who the main worker reports to while it searches
  TranspositionTable* table = nullptr;   // the pool's table
  SharedSearch* shared = nullptr;        // the pool's shared state

  int search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed);
  int quiesce(Bitboard checkers, int side, int ply, int alpha, int beta);
  int staticExchange(Move move);
  // The evaluation without the material of pos.material, which the search adds: the classic
  // terms, or the strong evaluation less that material.
  int eval(int side) {
    evalCount++;
    if (params.strongEval) return strongEvalOf(side) - (side ? -pos.material : pos.material);
    return quandrel::eval(pos, side);
  }
  int eval(int side, Bitboard& sidePinned) {
    evalCount++;
    if (params.strongEval) {
      sidePinned = pos.pinnedOf(side);
      return strongEvalOf(side) - (side ? -pos.material : pos.material);
    }
    return quandrel::eval(pos, side, sidePinned);
  }
  int strongEvalOf(int side) {
    return network ? accumulators.evaluate(*network, pos, side) : strongEval(pos, side, pawnTable);
  }
  // A move of the search: made on pos and, with a network, pushed onto the accumulators.
  void makeMove(Move m, int side) {
    pos.makeMove(m, side);
    if (network) accumulators.push(m);
  }
  void unmakeMove(Move m, int side) {
    pos.unmakeMove(m, side);
    if (network) accumulators.pop();
  }
  // The best-move table's move for this position, when it is a legal move of side here.
  Move tableMove(HashKey key, int side);
  // After every game move: the killers move one ply towards the root, the counters drop to zero.
  void ageOrdering();
  // After a move chosen without a search (from the book): the next search does not try the
  // last search's best move first (in a new game it may be legal again; the book move itself
  // never is, its square being empty).
  void forgetRootMove();
  // Clears the node, evaluation and iteration counts and the stop flag, as a search begins.
  void resetCounters();
  // Forgets the killers, the history and the PV table.
  void clearOrdering();

 private:
  // Where a node stands in its moves (see nextMove).
  struct NodeMoves {
    Move first = kNoMove;  // the move tried before the list, until it is taken
    Move skip = kNoMove;   // the move the list passes over (the first move, tried already)
    bool generated = false;
    int index = -1;  // the list index of the last move taken from the list
  };

  // The steps of a node of the main search (search/search.cpp).
  bool drawOrOutOfReach(Bitboard checkers, int side, int ply, HashKey key, int& alpha, int& beta, int& result);
  bool tableCuts(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, HashKey key,
                 HashKey& tableKey, int& estimate, bool& nullAllowed, int& result);
  int pruningIndex(Bitboard checkers, int depth, int alpha, bool pvNode, int estimate) const;
  Move nextMove(NodeMoves& moves, Bitboard checkers, int side, int ply);
  void rootMoveStarts(Move move);
  int searchMoves(NodeMoves& moves, Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode,
                  HashKey key, HashKey tableKey, int pruneFrom);
  void storeNoCutoff(HashKey tableKey, int depth, int ply, int alpha, int best, int q, int beta, bool pvNode);
  bool probeTable(HashKey tableKey, int alpha, int beta, int& estimate, bool& nullAllowed, int& result);
  bool probeBounds(HashKey key, int depth, int ply, int alpha, int beta, bool pvNode, bool& nullAllowed, int& result);
  void storeLower(HashKey tableKey, int depth, int ply, int score);
  bool nullMoveCuts(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed,
                    int estimate, HashKey tableKey);
  Move firstMove(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, HashKey key);
  int searchMove(Move move, int side, int depth, int ply, int best, int beta, bool pvNode, bool isFirst, int index,
                 bool inCheck);
  void recordCutoff(Move move, int depth, int ply, int score, HashKey tableKey);
  void recordPvMove(Move move, int ply, int score);
  // Called after counting a node of either kind.
  void pollNode() {
    if (((nodes + qnodes) & (kPollNodes - 1)) == 0) poll();
  }
  void poll();
};

}  // namespace quandrel
