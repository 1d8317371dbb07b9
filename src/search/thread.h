// The state one search owns: the board it searches and its own tables and counters. Every
// search thread owns one; the hash tables are the one thing searches share.
#pragma once

#include <atomic>

#include "board/position.h"
#include "eval/eval.h"
#include "search/params.h"

namespace quandrel {

inline constexpr int kKillerSlots = 128;   // one killer per ply, aged towards the root after a game move
inline constexpr int kHistorySize = 4096;  // indexed by the move's from and to squares
inline constexpr int kHistoryMask = kHistorySize - 1;

// The search looks at the clock and for input once per kPollNodes nodes, quiescence nodes
// included: often enough that a move ends within a few milliseconds of its hard limit.
inline constexpr NodeCount kPollNodes = 1024;

struct SearchThread : Position {
  MoveList lists[kMaxPly];         // row ply: the moves of the node at that ply
  Move pvTable[kMaxPly][kMaxPly];  // row ply holds the best line found from that ply
  int pvlength[kMaxPly];           // the row's line ends before this index
  Move killer[kKillerSlots];
  int historyTable[kHistorySize];
  int moveScores[kMaxPly][kMaxMoves];  // the fixed part of the ordering scores of lists
  NodeCount nodes;                     // main search nodes
  NodeCount qnodes;                    // quiescence nodes
  int sabort;                          // 1 once the search must stop
  int noabort;                         // 1 while the root score has fallen, so the soft time limit waits
  NodeCount nullTries;
  NodeCount reducedMoves;
  int iteration;                         // the depth being searched
  int seldepth;                          // the deepest ply a quiescence node of this search reached
  int rootScore[kMaxPly];                // the score of each finished iteration
  int evalCount;                         // evaluations made by this search
  bool helper = false;                   // a helper thread: it stops with the main thread's search and writes nothing
  SearchParams params = kDefaultParams;  // the tunable numbers this thread searches with
  std::atomic<NodeCount> shownNodes{0}, shownQnodes{0};  // a helper's counts as of its last poll

  int search(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed);
  int quiesce(Bitboard checkers, int side, int ply, int alpha, int beta);
  int staticExchange(Move move);
  int eval(int side) {
    evalCount++;
    return quandrel::eval(*this, side);
  }
  int eval(int side, Bitboard& sidePinned) {
    evalCount++;
    return quandrel::eval(*this, side, sidePinned);
  }
  // This thread's position becomes a copy of pos with its record.
  void copyPosition(const Position& pos) { static_cast<Position&>(*this) = pos; }
  // The best-move table's move for this position, when it is a legal move of side here.
  Move tableMove(HashKey key, int side);
  // After every game move: the killers move one ply towards the root, the counters drop to zero.
  void ageOrdering();
  // After a move chosen without a search (from the book): the next search does not try the
  // last search's best move first (in a new game it may be legal again; the book move itself
  // never is, its square being empty).
  void forgetRootMove();

 private:
  // The steps of a node of the main search (search/search.cpp).
  bool probeTable(HashKey tableKey, int alpha, int beta, int& estimate, bool& nullAllowed, int& result);
  bool nullMoveCuts(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, bool nullAllowed,
                    int estimate, HashKey tableKey);
  Move firstMove(Bitboard checkers, int side, int depth, int ply, int alpha, int beta, bool pvNode, HashKey key);
  int searchMove(Move move, int side, int depth, int ply, int best, int beta, bool pvNode, bool isFirst, int index);
  void recordCutoff(Move move, int ply, int score, HashKey tableKey);
  void recordPvMove(Move move, int ply, int score);
  // Called after counting a node of either kind.
  void pollNode() {
    if (((nodes + qnodes) & (kPollNodes - 1)) == 0) poll();
  }
  void poll();
};

// Set by the main thread when the helpers must stop; the depth of the main thread's running iteration.
extern std::atomic<bool> helpersStop;
extern std::atomic<int> mainIteration;

// The main search thread. Its board is the game's position (game), which it searches in place.
extern SearchThread mainSearch;
extern Position& game;

// The main search's state under the names the driver, the tools and the tests use.
inline constexpr auto& pvTable = mainSearch.pvTable;
inline constexpr auto& pvlength = mainSearch.pvlength;
inline constexpr auto& killer = mainSearch.killer;
inline constexpr auto& historyTable = mainSearch.historyTable;
inline constexpr auto& nodes = mainSearch.nodes;
inline constexpr auto& qnodes = mainSearch.qnodes;
inline constexpr auto& sabort = mainSearch.sabort;
inline constexpr auto& noabort = mainSearch.noabort;
inline constexpr auto& nullTries = mainSearch.nullTries;
inline constexpr auto& reducedMoves = mainSearch.reducedMoves;
inline constexpr auto& iteration = mainSearch.iteration;
inline constexpr auto& rootScore = mainSearch.rootScore;
inline constexpr auto& seldepth = mainSearch.seldepth;

}  // namespace quandrel
