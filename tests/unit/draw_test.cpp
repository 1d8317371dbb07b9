// Draw detection: insufficient material, the fifty-move rule and the repetition scan.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/position.h"
#include "engine/game.h"
#include "search_testutil.h"

using namespace quandrel;

namespace {

struct MaterialCase {
  const char* fen;
  Draw expected;
};

// Insufficient material is a position where no sequence of legal moves mates either king.
// The material test applies only while at most three plies have passed since the last
// capture or pawn move; the FEN's half-move clock sets that count.
const MaterialCase kMaterialCases[] = {
    // no mate possible
    {"4k3/8/8/8/8/8/8/4K3 b - - 0 40", Draw::Material},       // bare kings
    {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 40", Draw::Material},     // K+N v K
    {"4k3/8/8/8/2b5/8/8/4K3 w - - 0 40", Draw::Material},     // K v K+B
    {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 40", Draw::Material},    // one bishop each, both on dark squares
    {"4k3/8/8/8/8/8/8/B1B1K3 w - - 0 40", Draw::Material},    // two bishops on dark squares
    {"2b1k3/8/8/8/8/8/B7/1B2K3 b - - 0 40", Draw::Material},  // three bishops, all on light squares
    {"4k3/8/8/8/8/8/8/2B1K3 w - - 3 40", Draw::Material},     // three plies after the capture
    {"4k3/8/8/8/8/8/8/2B1K3 w - - 4 40", Draw::None},         // from four plies on, not looked at
    // a mate can still happen
    {"4k3/8/8/3n4/8/8/8/2B1K3 w - - 0 40", Draw::None},   // K+B v K+N
    {"4kb2/8/8/8/8/8/8/3NK3 w - - 0 40", Draw::None},     // K+N v K+B
    {"4kn2/8/8/8/8/8/8/3NK3 b - - 0 40", Draw::None},     // K+N v K+N
    {"2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 40", Draw::None},   // bishops on squares of both colours
    {"4k3/8/8/8/8/8/8/2BBK3 w - - 0 40", Draw::None},     // K+B+B of both colours v K
    {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 40", Draw::None},    // K+N+N v K
    {"4k3/8/8/8/8/8/8/1NB1K3 w - - 0 40", Draw::None},    // K+B+N v K
    {"1nn1k3/8/8/8/8/8/8/4K3 w - - 0 40", Draw::None},    // K v K+N+N
    {"2b1k3/8/8/8/8/8/8/B1B1K3 w - - 0 40", Draw::None},  // dark bishops against a light one
    {"4k3/8/8/8/8/8/8/3RK3 w - - 0 40", Draw::None},      // a rook
    {"4k3/8/8/8/8/8/8/3QK3 w - - 0 40", Draw::None},      // a queen
    {"4k3/p7/8/8/8/8/8/4K3 w - - 0 40", Draw::None},      // a pawn
    {"4k3/p7/8/8/8/8/8/2B1K3 w - - 0 40", Draw::None},    // a pawn against a bishop
    // the fifty-move rule
    {"8/8/8/8/8/8/8/K6k b - - 100 80", Draw::Fifty},                               // count exactly 100
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 100 60", Draw::Fifty},  // whatever the material
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 99 60", Draw::None},
};

TEST(Draw, MaterialAndFiftyMoves) {
  for (const MaterialCase& c : kMaterialCases) {
    ASSERT_TRUE(game.setUp(c.fen)) << c.fen;
    EXPECT_EQ(game.position.isDraw(game.position.keyFor(game.position.sideToMove), 1), c.expected) << c.fen;
    EXPECT_EQ(game.position.isDraw(game.position.keyFor(game.position.sideToMove), 2), c.expected) << c.fen;
  }
}

struct RepetitionCase {
  const char* name;
  int index;                 // history index of the current position
  int fifty;                 // plies since the last capture or pawn move
  std::vector<int> offsets;  // the current key is stored at index - offset
  int reps;
  Draw expected;
};

const RepetitionCase kRepetitionCases[] = {
    {"one earlier occurrence four plies back", 40, 4, {4}, 1, Draw::Repetition},
    {"one occurrence is not two", 40, 4, {4}, 2, Draw::None},
    {"two occurrences within eight plies", 40, 8, {4, 8}, 2, Draw::Repetition},
    {"second occurrence beyond the last irreversible move", 40, 7, {4, 8}, 2, Draw::None},
    {"the entry one ply back is never compared", 40, 4, {1}, 1, Draw::None},
    {"the scan starts two plies back", 40, 4, {2}, 1, Draw::Repetition},
    {"the scan covers exactly the fifty-move count", 40, 6, {6}, 1, Draw::Repetition},
    {"nothing beyond the last capture or pawn move", 40, 6, {7}, 1, Draw::None},
    {"across a capture the scan does not look", 40, 5, {6, 8}, 1, Draw::None},
    {"fifty-move count larger than the history index", 3, 50, {3}, 1, Draw::Repetition},
    {"the scan ends at entry 0", 3, 50, {}, 1, Draw::None},
    {"three plies: only the material test", 40, 3, {2}, 1, Draw::None},
};

TEST(Draw, RepetitionScan) {
  ASSERT_TRUE(game.setUp(sfen));
  const HashKey key = 0x0123456789abcdefULL;
  for (const RepetitionCase& c : kRepetitionCases) {
    for (HashKey& h : game.position.keyHistory) h = key ^ 1;  // no match anywhere
    for (int off : c.offsets) game.position.keyHistory[c.index - off] = key;
    game.position.fiftyMoveCount = c.fifty;
    game.position.gamePly = c.index;
    EXPECT_EQ(game.position.isDraw(key, c.reps), c.expected) << c.name;
  }
  ASSERT_TRUE(game.setUp(sfen));
}

// The thresholds of the fifty-move count: up to 3 only the material test applies, from 100 on it is a draw.
TEST(Draw, CountThresholds) {
  ASSERT_TRUE(game.setUp("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
  const HashKey key = game.position.keyFor(game.position.sideToMove);
  for (HashKey& h : game.position.keyHistory) h = 0;
  game.position.fiftyMoveCount = 3;  // only the material test
  game.position.gamePly = 1023;
  EXPECT_EQ(game.position.isDraw(key, 1), Draw::Material);
  game.position.fiftyMoveCount = 4;  // no material test, no repetition
  game.position.gamePly = 10;
  EXPECT_EQ(game.position.isDraw(key, 1), Draw::None);
  game.position.keyHistory[6] = key;
  EXPECT_EQ(game.position.isDraw(key, 1), Draw::Repetition);
  game.position.fiftyMoveCount = 99;
  game.position.gamePly = 1023;
  EXPECT_EQ(game.position.isDraw(key ^ 5, 1), Draw::None);
  game.position.fiftyMoveCount = 100;
  game.position.gamePly = 0;
  EXPECT_EQ(game.position.isDraw(key ^ 5, 1), Draw::Fifty);
  ASSERT_TRUE(game.setUp(sfen));
}

// Game moves store the keys that the scan compares: a knight dance returns to the position
// after the first move, the second occurrence is a single repetition, the third a threefold one.
TEST(Draw, GameMovesStoreTheKeys) {
  ASSERT_TRUE(game.setUp(sfen));
  const char* dance[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3"};
  std::vector<HashKey> keys;
  for (const char* m : dance) {
    game.doMove(findMove(m));
    keys.push_back(game.position.keyFor(game.position.sideToMove));
  }
  // After the ninth move the position after 1. Nf3 stands for the third time.
  EXPECT_EQ(keys[0], keys[4]);
  EXPECT_EQ(keys[0], keys[8]);
  EXPECT_EQ(game.position.isDraw(keys[8], 1), Draw::Repetition);
  EXPECT_EQ(game.position.isDraw(keys[8], 2), Draw::Repetition);
  EXPECT_EQ(game.position.isDraw(keys[8], 3), Draw::None);
  ASSERT_TRUE(game.setUp(sfen));
}

}  // namespace
