// Principal variation search: mates, stalemate, repetitions, the null move, late-move
// reductions, the root's first move, the clock poll and the board left as it was.
#include "search/search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "board_testutil.h"
#include "eval/eval.h"
#include "protocol/input.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search_testutil.h"
#include "shared_game.h"

using namespace quandrel;

namespace {

// A clean start for every test: empty tables, no clock, no input.
class PvSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    game.threads.table().clear();
    for (Move& k : mainWorker().killer) k = kNoMove;
    std::memset(mainWorker().history, 0, sizeof mainWorker().history);
    for (auto& row : mainWorker().pvTable)
      for (Move& m : row) m = kNoMove;
    prepare();
  }
  void TearDown() override {
    mainWorker().stopped = 0;
    for (Move& k : mainWorker().killer) k = kNoMove;
    std::memset(mainWorker().history, 0, sizeof mainWorker().history);
  }
  static void prepare() { prepareSearch(); }
};

// Iterations 1, 2, ... as the driver runs them, ending at a mate found within the depth.
int iterate(int maxDepth) {
  int side = game.position.sideToMove, score = 0;
  Bitboard checkers = game.position.checkersOf(side);
  for (mainWorker().iteration = 1; mainWorker().iteration <= maxDepth; mainWorker().iteration++) {
    mainWorker().rootScoreFell = 0;
    score = mainWorker().rootScore[mainWorker().iteration] =
        search(checkers, side, mainWorker().iteration, 0, -32000, 32000, true, false);
    if (mainWorker().stopped) break;
    if (mainWorker().iteration >= 32000 - score) break;
  }
  return score;
}

std::string moveText(Move m) {
  std::string s;
  s += static_cast<char>('a' + (m.from() & 7));
  s += static_cast<char>('1' + (m.from() >> 3));
  s += static_cast<char>('a' + (m.to() & 7));
  s += static_cast<char>('1' + (m.to() >> 3));
  return s;
}

Move findMove(const char* text) {
  int side = game.position.sideToMove;
  game.position.generateMoves(game.position.checkersOf(side), side, plyList(0));
  for (int i = 0; i < plyList(0).size; i++)
    if (moveText(plyList(0).moves[i]) == text && !(plyList(0).moves[i]).promotion()) return plyList(0).moves[i];
  ADD_FAILURE() << "no move " << text;
  return kNoMove;
}

struct BoardSnapshot {
  Bitboard pieces[8], colors[2];
  int kingSquare[2], sideToMove, castling, enPassant, fiftyMoveCount, gamePly, material;
  HashKey key;
  std::vector<Move> moves;  // the game record below the current ply
  std::vector<HashKey> keyHistory;
};

BoardSnapshot takeSnapshot() {
  BoardSnapshot s;
  std::memcpy(s.pieces, game.position.pieces, sizeof s.pieces);
  std::memcpy(s.colors, game.position.colors, sizeof s.colors);
  std::memcpy(s.kingSquare, game.position.kingSquare, sizeof s.kingSquare);
  s.sideToMove = game.position.sideToMove;
  s.castling = game.position.castling;
  s.enPassant = game.position.enPassant;
  s.fiftyMoveCount = game.position.fiftyMoveCount;
  s.gamePly = game.position.gamePly;
  s.material = game.position.material;
  s.key = game.position.key;
  int ply = game.position.gamePly & kRingMask;
  for (int i = 0; i < ply; i++) s.moves.push_back(game.position.undo[i].move);
  s.keyHistory.assign(game.position.keyHistory, game.position.keyHistory + ply);
  return s;
}

void expectSameBoard(const BoardSnapshot& a, const BoardSnapshot& b, const std::string& where) {
  EXPECT_EQ(std::memcmp(a.pieces, b.pieces, sizeof a.pieces), 0) << where;
  EXPECT_EQ(a.colors[0], b.colors[0]) << where;
  EXPECT_EQ(a.colors[1], b.colors[1]) << where;
  EXPECT_EQ(a.kingSquare[0], b.kingSquare[0]) << where;
  EXPECT_EQ(a.kingSquare[1], b.kingSquare[1]) << where;
  EXPECT_EQ(a.sideToMove, b.sideToMove) << where;
  EXPECT_EQ(a.castling, b.castling) << where;
  EXPECT_EQ(a.enPassant, b.enPassant) << where;
  EXPECT_EQ(a.fiftyMoveCount, b.fiftyMoveCount) << where;
  EXPECT_EQ(a.gamePly, b.gamePly) << where;
  EXPECT_EQ(a.material, b.material) << where;
  EXPECT_EQ(a.key, b.key) << where;
  EXPECT_EQ(a.moves, b.moves) << where;
  EXPECT_EQ(a.keyHistory, b.keyHistory) << where;
}

// ---------------------------------------------------------------------------------------
// Repetitions.

// One earlier occurrence within the fifty-move window scores 0 below the root.
TEST_F(PvSearch, RepetitionBelowTheRootScoresZero) {
  ASSERT_TRUE(game.setUp("6k1/5ppp/8/8/8/8/5PPP/3Q1RK1 w - - 6 30"));
  const HashKey key = game.position.keyFor(WHITE);
  int index = game.position.gamePly & kRingMask;
  int winning = search(0, WHITE, 2, 1, -32000, 32000, true, true);
  EXPECT_GT(winning, 1000);
  for (int back : {2, 4, 6}) {
    for (int ply : {1, 2, 7}) {
      for (HashKey& h : game.position.keyHistory) h = 0;
      game.position.keyHistory[index - back] = key;
      prepare();
      EXPECT_EQ(search(0, WHITE, 3, ply, -32000, 32000, true, true), 0) << back << " " << ply;
      EXPECT_EQ(mainWorker().nodes, 1u);
    }
  }
  // Beyond the last capture or pawn move (six plies ago) the earlier position does not count.
  for (HashKey& h : game.position.keyHistory) h = 0;
  game.position.keyHistory[index - 8] = key;
  prepare();
  EXPECT_GT(search(0, WHITE, 2, 1, -32000, 32000, true, true), 1000);
  // At the root the position itself is not tested.
  game.position.keyHistory[index - 4] = key;
  prepare();
  EXPECT_GT(search(0, WHITE, 2, 0, -32000, 32000, true, false), 1000);
}

// The game record holds the first occurrence: after Nf3 Ka7 Ng1 Ka8 white, a queen down, can
// repeat the position after Nf3 and takes the draw.
TEST_F(PvSearch, RepetitionPartlyInTheGameRecord) {
  const char* fen = "kq6/8/8/8/8/8/8/6NK w - - 0 1";
  ASSERT_TRUE(game.setUp(fen));
  for (int depth = 1; depth <= 4; depth++) {
    SetUp();
    ASSERT_TRUE(game.setUp(fen));
    EXPECT_LT(iterate(depth), -300) << depth;  // without the record: a queen against a knight
  }
  for (int depth = 1; depth <= 4; depth++) {
    SetUp();
    ASSERT_TRUE(game.setUp(fen));
    for (const char* m : {"g1f3", "a8a7", "f3g1", "a7a8"}) EXPECT_EQ(game.doMove(findMove(m)), 0);
    EXPECT_EQ(iterate(depth), 0) << depth;
    EXPECT_EQ(moveText(mainWorker().pvTable[0][0]), "g1f3") << depth;
  }
}

// The search stores the key of every node it expands with depth left, the root included;
// a depth-0 node goes straight to quiescence and stores nothing.
TEST_F(PvSearch, StoresKeysForRepetitionTests) {
  ASSERT_TRUE(game.setUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"));
  int index = game.position.gamePly & kRingMask;
  game.position.keyHistory[index] = 0;
  search(0, WHITE, 0, 1, -32000, 32000, true, true);
  EXPECT_EQ(game.position.keyHistory[index], 0u);
  search(0, WHITE, 1, 1, -32000, 32000, true, true);
  EXPECT_EQ(game.position.keyHistory[index], game.position.keyFor(WHITE));
}

// ---------------------------------------------------------------------------------------
// Null move.

struct NullCase {
  const char* name;
  const char* fen;
  int depth;
  bool pvNode;
  bool nullAllowed;
  int plantBound;  // 0 none, 1 an upper bound of 50, 2 a lower bound of -50 (window -10, -9)
  int tries;
};

// White has king, rook and knight (three non-pawn pieces) unless stated otherwise.
const char* const kNullFen = "r5k1/ppp2ppp/2n5/8/8/2N5/PPP2PPP/R5K1 w - - 0 1";
const NullCase kNullCases[] = {
    {"tried at a non-PV node out of check at depth 2", kNullFen, 2, false, true, 0, 1},
    {"not at a PV node", kNullFen, 2, true, true, 0, 0},
    {"not when the caller forbids it", kNullFen, 2, false, false, 0, 0},
    {"not at depth 1", kNullFen, 1, false, true, 0, 0},
    {"not in check", "r5k1/ppp2ppp/2n5/8/8/2N5/PPP2PPP/R3r1K1 w - - 0 1", 2, false, true, 0, 0},
    {"not with king and one knight plus pawns", "6k1/ppp2ppp/2n5/8/8/2N5/PPP2PPP/6K1 w - - 0 1", 2, false, true, 0, 0},
    {"a pinned knight does not count", "4r1k1/ppp2ppp/8/8/8/8/PPP1NPPP/R3K3 w - - 0 1", 2, false, true, 0, 0},
    {"the same knight unpinned counts", "3r2k1/ppp2ppp/8/8/8/8/PPP1NPPP/R3K3 w - - 0 1", 2, false, true, 0, 1},
    {"not after an upper-bound hit that does not cut", kNullFen, 2, false, true, 1, 0},
    {"still after a lower-bound hit that does not cut", kNullFen, 2, false, true, 2, 1},
};

TEST_F(PvSearch, NullMoveConditions) {
  for (const NullCase& c : kNullCases) {
    SetUp();
    ASSERT_TRUE(game.setUp(c.fen)) << c.fen;
    if (c.plantBound)
      game.threads.table().storeScore(game.position.depthKeyFor(WHITE, c.depth), c.plantBound == 1 ? 50 : -50,
                                      c.plantBound == 1);
    NodeCount before = mainWorker().nullTries;
    search(game.position.checkersOf(WHITE), WHITE, c.depth, 1, -10, -9, c.pvNode, c.nullAllowed);
    EXPECT_EQ(mainWorker().nullTries - before, static_cast<NodeCount>(c.tries)) << c.name;
  }
}

// N counts the thresholds 13, 43, 149, 519, 1809, 6311, 22027 that the margin reaches, plus one
// from a margin of 4; R = (depth + N + 10) / 4, at most depth.
TEST(NullReduction, Values) {
  struct Margin {
    int margin, n;
  };
  const Margin margins[] = {{-500, 0}, {0, 0},    {3, 0},    {4, 1},     {12, 1},    {13, 2},    {42, 2},
                            {43, 3},   {100, 3},  {148, 3},  {149, 4},   {518, 4},   {519, 5},   {1808, 5},
                            {1809, 6}, {6310, 6}, {6311, 7}, {22026, 7}, {22027, 8}, {32000, 8}, {64000, 8}};
  for (int depth = 2; depth <= 40; depth++) {
    for (const Margin& m : margins) {
      int r = (depth + m.n + 10) / 4;
      if (r > depth) r = depth;
      EXPECT_EQ(nullReduction(kDefaultParams, depth, m.margin), r) << depth << " " << m.margin;
    }
  }
  EXPECT_EQ(nullReduction(kDefaultParams, 5, 100), 4);
  for (int margin : {-100, 0, 5, 100, 30000}) EXPECT_EQ(nullReduction(kDefaultParams, 2, margin), 2);
  EXPECT_EQ(nullReduction(kDefaultParams, 3, 0), 3);
  EXPECT_EQ(nullReduction(kDefaultParams, 6, 0), 4);
  EXPECT_EQ(nullReduction(kDefaultParams, 6, 22027), 6);
}

// White is a queen and a rook up; beta lies 100 below the material (margin 100, N = 3).
// At depth 5 the null search runs at depth 5 - 4 = 1: one node for black and one for each of
// its replies. At depth 2 it goes straight to quiescence.
TEST_F(PvSearch, NullMoveSearchDepth) {
  const char* fen = "6k1/5ppp/8/8/8/8/5PPP/3Q1RK1 w - - 0 1";
  ASSERT_TRUE(game.setUp(fen));
  const int beta = game.position.material - 100;
  game.position.generateMoves(0, BLACK, plyList(10));
  const int replies = plyList(10).size;
  for (int i = 0; i < replies; i++) {
    game.position.makeMove(plyList(10).moves[i], BLACK);
    ASSERT_FALSE(game.position.attackers(game.position.kingSquare[WHITE], WHITE)) << "no reply may give check";
    game.position.unmakeMove(plyList(10).moves[i], BLACK);
  }

  NodeCount before = mainWorker().nullTries;
  EXPECT_EQ(search(0, WHITE, 5, 1, beta - 1, beta, false, true), beta);
  EXPECT_EQ(mainWorker().nullTries - before, 1u);
  EXPECT_EQ(mainWorker().nodes, static_cast<NodeCount>(2 + replies));
  int v;
  bool upper;
  // Black's null-move child, same pieces, no en-passant square, searched at depth 1 only.
  EXPECT_TRUE(game.threads.table().probeScore(game.position.depthKeyFor(BLACK, 1), v, upper));
  for (int d = 2; d <= 5; d++)
    EXPECT_FALSE(game.threads.table().probeScore(game.position.depthKeyFor(BLACK, d), v, upper)) << d;
  // The cutoff stores a lower bound at the node itself.
  ASSERT_TRUE(game.threads.table().probeScore(game.position.depthKeyFor(WHITE, 5), v, upper));
  EXPECT_FALSE(upper);
  EXPECT_GE(v, beta);

  SetUp();
  before = mainWorker().nullTries;
  EXPECT_EQ(search(0, WHITE, 2, 1, beta - 1, beta, false, true), beta);
  EXPECT_EQ(mainWorker().nullTries - before, 1u);
  EXPECT_EQ(mainWorker().nodes, 2u);
  EXPECT_EQ(mainWorker().qnodes, 0u);

  // A lower bound below beta from the score table replaces the material as the estimate:
  // margin -1, N = 0, R = 15 / 4 = 3, so the null search runs at depth 2.
  SetUp();
  game.threads.table().storeScore(game.position.depthKeyFor(WHITE, 5), beta - 1, false);
  EXPECT_EQ(search(0, WHITE, 5, 1, beta - 1, beta, false, true), beta);
  EXPECT_TRUE(game.threads.table().probeScore(game.position.depthKeyFor(BLACK, 2), v, upper));
  EXPECT_FALSE(game.threads.table().probeScore(game.position.depthKeyFor(BLACK, 1), v, upper));
}

// ---------------------------------------------------------------------------------------
// Late-move reductions.

bool givesCheck(Move m, int side) {
  game.position.makeMove(m, side);
  bool check = game.position.attackers(game.position.kingSquare[side ^ 1], side ^ 1) != 0;
  game.position.unmakeMove(m, side);
  return check;
}

// The reduction rule: no capture, no promotion, no pawn move to rank 1, 2, 7 or 8.
bool quietForReduction(Move m) {
  if (m.captured() || m.promotion()) return false;
  int rank = m.to() >> 3;
  return m.piece() != PAWN || (rank >= 2 && rank <= 5);
}

// The moves of a node in the order the search tries them: the hash move first (if any),
// then the list by the selection step, the hash move skipped where the list reaches it
// (it still takes its index). Returns the moves the rule reduces.
int expectedReductions(int side, int ply, Move hashMove) {
  game.position.generateMoves(game.position.checkersOf(side), side, plyList(ply));
  std::vector<Move> list(plyList(ply).moves, plyList(ply).moves + plyList(ply).size);
  int n = static_cast<int>(list.size()), reduced = 0;
  for (int i = 0; i < n; i++) {
    Move m = pickMove(mainWorker().worker, list.data(), n, i, ply);
    if (m == hashMove) continue;
    if (i >= 4 && quietForReduction(m) && !givesCheck(m, side)) reduced++;
  }
  return reduced;
}

struct ReductionCase {
  const char* name;
  const char* fen;
  int depth;
  bool pvNode;
  int expected;  // -1: as the rule gives it for the move order
};

// Black has only its king and pawns: no null move and no checks below the node. Everything fails
// low (no score reaches 31999 below the root), so every move is searched, and the children cut
// at their first reply; only the node itself is deep enough to reduce.
const ReductionCase kReductionCases[] = {
    // King: d1 f1 d2 e2 f2, knight: e2 f3 h3; all quiet, the fifth to eighth are reduced.
    {"the fifth and later quiet moves", "7k/7p/8/8/8/8/8/4K1N1 w - - 0 1", 3, false, 4},
    {"not at depth 2", "7k/7p/8/8/8/8/8/4K1N1 w - - 0 1", 2, false, 0},
    {"not at a PV node", "7k/7p/8/8/8/8/8/4K1N1 w - - 0 1", 3, true, 0},
    // Captures, promotions, pawn moves to the seventh rank, pawn moves to ranks 3 to 6,
    // checking moves, castling.
    {"mixed moves", "7k/1P6/P5P1/8/3p1p2/2P1P3/5P2/R3K1N1 w Q - 0 1", 3, false, -1},
    {"mixed moves for black", "r3k1n1/5p2/2p1p3/3P1P2/8/p5p1/1p6/7K b q - 0 1", 3, false, -1},
    {"six captures first", "7k/8/2p1p3/1p3p2/3N4/1p3p2/8/7K w - - 0 1", 3, false, 4},
};

TEST_F(PvSearch, LateMoveReductions) {
  for (const ReductionCase& c : kReductionCases) {
    SetUp();
    ASSERT_TRUE(game.setUp(c.fen)) << c.fen;
    int side = game.position.sideToMove;
    int expected = c.expected >= 0 ? c.expected : expectedReductions(side, 1, kNoMove);
    if (c.expected < 0) {
      EXPECT_GT(expected, 0) << c.name;
    }
    NodeCount before = mainWorker().reducedMoves;
    int r = search(game.position.checkersOf(side), side, c.depth, 1, 31999, 32000, c.pvNode, false);
    EXPECT_EQ(r, 31999) << c.name;
    EXPECT_EQ(static_cast<int>(mainWorker().reducedMoves - before), expected) << c.name;
  }
}

// The hash move is tried first (index -1) and never reduced; the list skips it where it
// reaches it.
TEST_F(PvSearch, HashMoveIsNotReduced) {
  ASSERT_TRUE(game.setUp("7k/7p/8/8/8/8/8/4K1N1 w - - 0 1"));
  Move hashMove = findMove("g1h3");  // the last of the list: reduced when not first
  game.threads.table().storeMove(game.position.keyFor(WHITE), hashMove);
  EXPECT_EQ(expectedReductions(WHITE, 1, hashMove), 3);
  NodeCount before = mainWorker().reducedMoves;
  search(0, WHITE, 3, 1, 31999, 32000, false, false);
  EXPECT_EQ(mainWorker().reducedMoves - before, 3u);
}

// A reduced move whose reduced search beats alpha is searched again at full depth. The
// reduced search of Nf3 is made to fail high by a planted upper bound for black at depth 1.
TEST_F(PvSearch, ReducedMoveThatFailsHighIsSearchedAgain) {
  ASSERT_TRUE(game.setUp("7k/7p/8/8/8/8/8/4K1N1 w - - 0 1"));
  const Move f3 = findMove("g1f3"), h3 = findMove("g1h3");
  game.position.makeMove(f3, WHITE);
  const HashKey f3Depth1 = game.position.depthKeyFor(BLACK, 1), f3Depth2 = game.position.depthKeyFor(BLACK, 2);
  game.position.unmakeMove(f3, WHITE);
  game.position.makeMove(h3, WHITE);
  const HashKey h3Depth2 = game.position.depthKeyFor(BLACK, 2);
  game.position.unmakeMove(h3, WHITE);
  int v;
  bool upper;

  // Without the planted entry: both reduced moves are searched at depth 1 only.
  EXPECT_EQ(search(0, WHITE, 3, 1, 31999, 32000, false, false), 31999);
  EXPECT_FALSE(game.threads.table().probeScore(f3Depth2, v, upper));
  EXPECT_FALSE(game.threads.table().probeScore(h3Depth2, v, upper));

  SetUp();
  game.threads.table().storeScore(f3Depth1, -32000, true);  // black's reduced search after Nf3 returns -32000
  NodeCount before = mainWorker().reducedMoves;
  // Without the second search the node would cut with 32000; the search at full depth shows
  // that Nf3 does not reach beta.
  EXPECT_EQ(search(0, WHITE, 3, 1, 31999, 32000, false, false), 31999);
  EXPECT_EQ(mainWorker().reducedMoves - before, 4u);
  EXPECT_TRUE(game.threads.table().probeScore(f3Depth2, v, upper));
  EXPECT_FALSE(game.threads.table().probeScore(h3Depth2, v, upper));
}

// ---------------------------------------------------------------------------------------
// The root.

// The previous iteration's best move is searched first and once more where the list reaches
// it: at depth 1 without checks each root move costs one node (a null-window root here, so
// that no move is searched a second time with the full window).
TEST_F(PvSearch, RootSearchesThePreviousBestMoveTwice) {
  ASSERT_TRUE(game.setUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"));
  game.position.generateMoves(0, WHITE, plyList(0));
  const int n = plyList(0).size;
  for (int i = 0; i < n; i++) ASSERT_FALSE(givesCheck(plyList(0).moves[i], WHITE));
  mainWorker().pvTable[0][0] = kNoMove;
  search(0, WHITE, 1, 0, -32000, 32000, false, false);
  EXPECT_EQ(mainWorker().nodes, static_cast<NodeCount>(1 + n));
  prepare();
  mainWorker().pvTable[0][0] = findMove("b1c3");
  search(0, WHITE, 1, 0, -32000, 32000, false, false);
  EXPECT_EQ(mainWorker().nodes, static_cast<NodeCount>(2 + n));
  // A move that is not legal here is not tried.
  prepare();
  mainWorker().pvTable[0][0] = Move(12, 28, PAWN, WHITE);  // e2e4, but e4 is occupied
  search(0, WHITE, 1, 0, -32000, 32000, false, false);
  EXPECT_EQ(mainWorker().nodes, static_cast<NodeCount>(1 + n));
}

// The root keeps searching past the soft limit while its first move scored more than 40
// below the previous iteration and no move came within 19 of it. The flag does not change
// the search, so the same tree is searched for every previous score tried here.
TEST_F(PvSearch, RootSetsNoabort) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  ASSERT_TRUE(game.setUp(fen));
  mainWorker().iteration = 1;
  mainWorker().rootScore[0] = 0;
  const int score1 = search(0, WHITE, 1, 0, -32000, 32000, true, false);
  EXPECT_EQ(mainWorker().rootScoreFell, 0);  // the first iteration never sets it
  const Move best = mainWorker().pvTable[0][0];
  // With the best move first, the flag is set exactly when it scores more than 40 below.
  for (int above : {-100, 0, 39, 40, 41, 1000}) {
    SetUp();
    ASSERT_TRUE(game.setUp(fen));
    mainWorker().pvTable[0][0] = best;
    mainWorker().iteration = 2;
    mainWorker().rootScore[1] = score1 + above;
    mainWorker().rootScoreFell = above == 0;
    EXPECT_EQ(search(0, WHITE, 1, 0, -32000, 32000, true, false), score1);
    EXPECT_EQ(mainWorker().rootScoreFell, above > 40 ? 1 : 0) << above;
  }
  // With a losing first move (the knight to g5, where the queen takes it) the flag is set,
  // and cleared when a later move reaches within 19 of the previous score. At depth 2 the
  // later moves that fail high on the null window are searched again with the full window,
  // so the root still returns the score of its best move.
  SetUp();
  ASSERT_TRUE(game.setUp(fen));
  mainWorker().pvTable[0][0] = best;
  const int score2 = search(0, WHITE, 2, 0, -32000, 32000, true, false);
  const Move bad = findMove("f3g5");
  for (int above : {0, 19, 20, 1000}) {
    SetUp();
    ASSERT_TRUE(game.setUp(fen));
    mainWorker().pvTable[0][0] = bad;
    mainWorker().iteration = 2;
    mainWorker().rootScore[1] = score2 + above;
    EXPECT_EQ(search(0, WHITE, 2, 0, -32000, 32000, true, false), score2);
    EXPECT_NE(mainWorker().pvTable[0][0], bad);
    EXPECT_EQ(mainWorker().rootScoreFell, above > 19 ? 1 : 0) << above;
  }
}

// A node deeper than 3 plies without a hash move first searches itself 3 plies shallower
// (internal iterative deepening), which leaves a score entry for its own position at that
// depth; with a hash move, or at depth 3, it does not.
TEST_F(PvSearch, InternalIterativeDeepening) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  int v;
  bool upper;
  for (int depth : {4, 5}) {
    SetUp();
    ASSERT_TRUE(game.setUp(fen));
    search(0, WHITE, depth, 1, -30, -29, false, false);
    EXPECT_TRUE(game.threads.table().probeScore(game.position.depthKeyFor(WHITE, depth - 3), v, upper)) << depth;
  }
  SetUp();
  ASSERT_TRUE(game.setUp(fen));
  search(0, WHITE, 3, 1, -30, -29, false, false);
  EXPECT_FALSE(game.threads.table().probeScore(game.position.depthKeyFor(WHITE, 0), v, upper));
  SetUp();
  ASSERT_TRUE(game.setUp(fen));
  game.threads.table().storeMove(game.position.keyFor(WHITE), findMove("b1c3"));
  search(0, WHITE, 4, 1, -30, -29, false, false);
  EXPECT_FALSE(game.threads.table().probeScore(game.position.depthKeyFor(WHITE, 1), v, upper));
}

// ---------------------------------------------------------------------------------------
// The clock poll and the stop flag.

TEST_F(PvSearch, StopFlagReturnsAtEntry) {
  ASSERT_TRUE(game.setUp(sfen));
  mainWorker().stopped = 1;
  EXPECT_EQ(search(0, WHITE, 5, 0, -32000, 32000, true, false), 0);
  EXPECT_EQ(mainWorker().nodes, 1u);
  EXPECT_EQ(mainWorker().qnodes, 0u);
}

struct PollCase {
  const char* name;
  int iteration, pondering, analyze, rootScoreFell;
  bool overSoft, overHard;  // elapsed beyond searchtime, maxtime
  bool stops;
};

const PollCase kPollCases[] = {
    {"within both limits", 2, 0, 0, 0, false, false, false},
    {"beyond the hard limit", 2, 0, 0, 0, true, true, true},
    {"beyond the soft limit", 2, 0, 0, 0, true, false, true},
    {"beyond the soft limit with the root score fallen", 2, 0, 0, 1, true, false, false},
    {"beyond the hard limit with the root score fallen", 2, 0, 0, 1, true, true, true},
    {"pondering ignores the clock", 2, 1, 0, 0, true, true, false},
    {"analysis ignores the hard limit", 2, 0, 1, 0, true, true, false},
    {"analysis ignores the soft limit", 2, 0, 1, 0, true, false, false},
    // Otherwise a search stopped at once would have no move to play.
    {"the first iteration always completes", 1, 0, 0, 0, true, true, false},
};

const char* const kBusyFen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The clock is looked at whenever search and quiescence nodes together reach a multiple of
// kPollNodes. Called below the root, the search leaves rootScoreFell alone.
TEST_F(PvSearch, ClockPoll) {
  for (const PollCase& c : kPollCases) {
    SetUp();
    ASSERT_TRUE(game.setUp(kBusyFen));
    BoardSnapshot before = takeSnapshot();
    mainWorker().iteration = c.iteration;
    mainWorker().limits.ponder = c.pondering;
    mainWorker().limits.infinite = c.analyze;
    mainWorker().rootScoreFell = c.rootScoreFell;
    mainWorker().limits.start = currentTimeMs() - 100000;
    mainWorker().limits.soft = c.overSoft ? 1000 : INT64_MAX / 4;
    mainWorker().limits.hard = c.overHard ? 2000 : INT64_MAX / 4;
    mainWorker().nodes = 1000;
    mainWorker().qnodes = 64 * kPollNodes - 1200;  // the first poll comes 200 nodes into the search
    int r = search(0, WHITE, 5, 1, -32000, 32000, true, true);
    EXPECT_GT(mainWorker().nodes + mainWorker().qnodes, 64 * kPollNodes) << c.name;
    EXPECT_EQ(mainWorker().stopped != 0, c.stops) << c.name;
    if (c.stops) {
      // The node returns its best over the moves that finished before the stop.
      if (mainWorker().pvLength[1] == 1) {
        EXPECT_EQ(r, -32000) << c.name;
      }
      EXPECT_LT(mainWorker().nodes + mainWorker().qnodes, 65 * kPollNodes) << c.name;  // it stopped at the first poll
    }
    expectSameBoard(before, takeSnapshot(), c.name);
    mainWorker().limits.ponder = mainWorker().limits.infinite = 0;
  }
}

// Quiescence nodes count towards the poll: a capture sequence alone reaches it.
TEST_F(PvSearch, QuiescencePollsTheClock) {
  ASSERT_TRUE(game.setUp(kBusyFen));
  mainWorker().iteration = 2;
  mainWorker().limits.start = currentTimeMs() - 100000;
  mainWorker().limits.soft = mainWorker().limits.hard = 1000;
  mainWorker().nodes = 0;
  mainWorker().qnodes = kPollNodes - 1;
  quiesce(0, WHITE, 1, -32000, 32000);
  EXPECT_EQ(mainWorker().stopped, 1);
}

// ---------------------------------------------------------------------------------------
// The board after a search.

const char* const kBoardFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnb2k1r/pp1Pbppp/2p5/q7/2B5/8/PPPQNnPP/RNB1K2R w KQ - 3 9",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 b - - 0 10",
    "8/1P6/8/8/8/8/6p1/k3K3 b - - 0 70",
};

TEST_F(PvSearch, BoardIsUnchangedAfterSearch) {
  for (const char* fen : kBoardFens) {
    SetUp();
    ASSERT_TRUE(game.setUp(fen)) << fen;
    BoardSnapshot before = takeSnapshot();
    iterate(4);
    expectSameBoard(before, takeSnapshot(), fen);
    // Non-PV, null move allowed, narrow windows.
    for (int alpha : {-400, 0, 300}) {
      prepare();
      search(game.position.checkersOf(game.position.sideToMove), game.position.sideToMove, 3, 1, alpha, alpha + 1,
             false, true);
      expectSameBoard(before, takeSnapshot(), fen);
    }
  }
}

// Also with moves on the game record and after a stop in the middle of an iteration.
TEST_F(PvSearch, BoardIsUnchangedAfterStop) {
  ASSERT_TRUE(game.setUp(sfen));
  for (const char* m : {"e2e4", "d7d5", "e4d5", "g8f6", "f1b5", "c7c6"}) game.doMove(findMove(m));
  for (const char* fen : {"", kBusyFen}) {
    SetUp();
    if (*fen) {
      ASSERT_TRUE(game.setUp(fen));
    }
    BoardSnapshot before = takeSnapshot();
    mainWorker().limits.start = currentTimeMs() - 100000;
    mainWorker().limits.soft = mainWorker().limits.hard = 1000;
    int score = iterate(30);
    EXPECT_EQ(mainWorker().stopped, 1);
    EXPECT_LT(mainWorker().iteration, 30);
    EXPECT_GE(mainWorker().nodes + mainWorker().qnodes, kPollNodes);  // it stopped at a poll
    if (mainWorker().pvLength[0] == 0) {
      EXPECT_EQ(score, -32000);  // no root move finished in that iteration
    }
    expectSameBoard(before, takeSnapshot(), *fen ? fen : "game record");
  }
}

}  // namespace

namespace {

// The search sees the same tree whatever the move number, also when its plies (and its
// null moves) run across the ply ring's wrap point with the fifty-move rule in reach, and
// it leaves the position as it was (the ring's entries ahead of it are the search's own).
TEST_F(PvSearch, SameTreeAcrossTheRingsWrapPoint) {
  const char* fens[] = {"4k3/8/8/8/8/8/8/3QK2R w K - 93 5", "4k3/8/8/8/8/8/8/3QK2R w K - 93 510"};
  NodeCount seen[2];
  Move best[2];
  int score[2];
  for (int i = 0; i < 2; i++) {
    SetUp();
    ASSERT_TRUE(game.setUp(fens[i]));
    testutil::Snapshot before = testutil::Snapshot::take();
    score[i] = iterate(6);
    seen[i] = mainWorker().nodes + mainWorker().qnodes;
    best[i] = mainWorker().pvTable[0][0];
    EXPECT_EQ(testutil::Snapshot::take(), before) << fens[i];
  }
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(best[0], best[1]);
  EXPECT_EQ(score[0], score[1]);
}

}  // namespace
