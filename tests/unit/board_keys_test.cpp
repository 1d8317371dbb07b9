// The random keys drawn by initEngine, on its first run and on a second one.
//
// The key generator is never reset, so a second initEngine in this process draws other
// keys, and nothing can rewind it. Two things keep these checks sound whatever order the
// tests run in (ctest runs each test in a process of its own; a plain run of the binary
// runs them all in one process):
// - A global test environment copies the keys before the first test starts, that is right
//   after the one initEngine of the test entry. The first-run values are checked on that
//   copy, so a test that re-ran initEngine earlier cannot disturb them.
// - The second-run test needs the generator to stand right after the first run. It checks
//   that the keys are still the first-run copy (no initEngine since), runs initEngine once,
//   checks the new keys and then writes the first-run keys back, so every later test sees
//   the same keys as before (the hash tables that initEngine cleared stay empty).
//   If an earlier test in the same process has re-run initEngine, the check cannot be made
//   and the test is skipped with a message; in the ctest runs this never happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/bitboard.h"
#include "board_testutil.h"
#include "engine/game.h"
#include "protocol/init.h"
#include "search/hash.h"

using namespace quandrel;

namespace {

HashKey firstRunKeys[4096];
bool haveFirstRunKeys = false;

class FirstRunKeys : public ::testing::Environment {
 public:
  void SetUp() override {
    std::memcpy(firstRunKeys, positionKeys, sizeof firstRunKeys);
    haveFirstRunKeys = true;
  }
};

[[maybe_unused]] ::testing::Environment* const firstRunKeysEnv = ::testing::AddGlobalTestEnvironment(new FirstRunKeys);

// A digest of every table that initEngine builds besides the keys.
std::uint64_t tablesDigest() {
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](const void* p, std::size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ULL;
  };
  mix(BIT, sizeof BIT);
  mix(LSB, sizeof LSB);
  mix(BITC, sizeof BITC);
  mix(bmask45, sizeof bmask45);
  mix(bmask135, sizeof bmask135);
  mix(rays, sizeof rays);
  mix(nmoves, sizeof nmoves);
  mix(kmoves, sizeof kmoves);
  mix(pmoves, sizeof pmoves);
  mix(pcaps, sizeof pcaps);
  return h;
}

TEST(RandomKeys, FirstRun) {
  ASSERT_TRUE(haveFirstRunKeys);
  EXPECT_EQ(firstRunKeys[0], 0x6cffd86dd32ded93ULL);
  EXPECT_EQ(firstRunKeys[1], 0x11845f27f978ec1eULL);
  EXPECT_EQ(firstRunKeys[4095], 0xa677ab2dac495082ULL);
}

TEST(RandomKeys, AllDifferent) {
  ASSERT_TRUE(haveFirstRunKeys);
  std::vector<HashKey> keys(firstRunKeys, firstRunKeys + 4096);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(RandomKeys, SecondRunDrawsTheNextKeysAndRebuildsTheSameTables) {
  ASSERT_TRUE(haveFirstRunKeys);
  if (std::memcmp(positionKeys, firstRunKeys, sizeof firstRunKeys))
    GTEST_SKIP() << "initEngine was re-run by an earlier test in this process; run this test on its own";
  std::uint64_t before = tablesDigest();
  game.threads.table().scores[5] = 123;
  game.threads.table().moves[7] = 456;
  initEngine();
  HashKey second0 = positionKeys[0];
  bool anyKeyKept = false;
  for (int i = 0; i < 4096; i++) anyKeyKept |= positionKeys[i] == firstRunKeys[i];
  std::uint64_t after = tablesDigest();
  bool hashCleared = game.threads.table().scores[5] == 0 && game.threads.table().moves[7] == 0;
  // Put the first-run keys back for the tests that follow.
  std::memcpy(positionKeys, firstRunKeys, sizeof firstRunKeys);
  EXPECT_EQ(second0, 0x8d08c8c150d93ab8ULL);
  EXPECT_FALSE(anyKeyKept);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(hashCleared);
}

TEST(RandomKeys, PositionKeyUsesPieceEntries) {
  // game.key of a set-up position is the XOR of square | type << 6 | colour << 9.
  ASSERT_TRUE(game.setUp("4k3/8/8/8/8/8/8/4K2R w K - 0 1"));
  EXPECT_EQ(game.position.key,
            positionKeys[4 | (3 << 6)] ^ positionKeys[7 | (6 << 6)] ^ positionKeys[60 | (3 << 6) | (1 << 9)]);
  EXPECT_EQ(game.position.keyFor(WHITE), game.position.key ^ positionKeys[1024 + 64]);
  EXPECT_EQ(game.position.keyFor(BLACK), game.position.key ^ positionKeys[3072 + 64]);
}

}  // namespace
