// The Polyglot book's position keys: the constants the engine ships are the ones the
// polyglot program carries, found in its binary as 781 little-endian words after the first.
#include "engine/polyglot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using namespace quandrel;

namespace {

TEST(Polyglot, KeyConstantsMatchThePolyglotProgram) {
  std::ifstream in("/usr/games/polyglot", std::ios::binary);
  if (!in) GTEST_SKIP() << "polyglot is not installed";
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unsigned char first[8];
  for (int b = 0; b < 8; b++) first[b] = static_cast<unsigned char>(0x9D39247E33776D41ULL >> (8 * b));
  std::size_t at = 0;
  while (at + 8 <= data.size() && std::memcmp(&data[at], first, 8) != 0) at++;
  ASSERT_LE(at + 8 * kPolyglotRandomCount, data.size()) << "the first constant is not in the program";
  for (int i = 0; i < kPolyglotRandomCount; i++) {
    std::uint64_t w = 0;
    for (int b = 7; b >= 0; b--) w = (w << 8) | data[at + 8 * i + b];
    EXPECT_EQ(w, kPolyglotRandom[i]) << "constant " << i;
  }
}

TEST(Polyglot, BookFileNames) {
  const struct {
    const char* name;
    bool polyglot;
  } cases[] = {{"small.bin", true}, {"BOOK.BIN", true},  {"dir/a.Bin", true}, {"quabook.pgn", false},
               {"bin", false},      {".bin.pgn", false}, {"binbook", false}};
  for (const auto& c : cases) EXPECT_EQ(isPolyglotFileName(c.name), c.polyglot) << c.name;
}

}  // namespace
