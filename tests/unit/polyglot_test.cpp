// The Polyglot book: the key constants the engine ships are the ones the polyglot program
// carries (found in its binary as 781 little-endian words after the first), the keys of the
// positions the format's documentation lists, and moves drawn from a book file in proportion
// to their weights.
#include "engine/polyglot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "board/fen.h"
#include "shared_game.h"

using namespace quandrel;

namespace {

std::string coord(Move m) {
  if (!m) return "-";
  return {static_cast<char>('a' + (m.from() & 7)), static_cast<char>('1' + (m.from() >> 3)),
          static_cast<char>('a' + (m.to() & 7)), static_cast<char>('1' + (m.to() >> 3))};
}

// Sets the game up from the FEN and plays the coordinate moves; false at a move refused.
bool setUpLine(const char* fen, const std::vector<std::string>& moves) {
  if (!game.setUp(fen)) return false;
  for (std::string m : moves)
    if (!game.playMoveText(m.data(), game.position.sideToMove)) return false;
  return true;
}

// A book entry: the key, the move as the format writes it (from and to squares, castling as
// the king taking its own rook) and the weight.
struct Entry {
  std::uint64_t key;
  const char* move;
  unsigned weight;
};

// Writes the entries (in the order given) to a file of a fresh temporary folder.
class BookFile {
 public:
  explicit BookFile(const std::vector<Entry>& entries) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quandrel-polyglot-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
    path_ = dir_ + "/test.bin";
    std::ofstream out(path_, std::ios::binary);
    for (const Entry& e : entries) {
      int from = (e.move[0] - 'a') + 8 * (e.move[1] - '1'), to = (e.move[2] - 'a') + 8 * (e.move[3] - '1');
      unsigned move = static_cast<unsigned>(to | from << 6);
      unsigned char bytes[16] = {};
      for (int b = 0; b < 8; b++) bytes[b] = static_cast<unsigned char>(e.key >> (56 - 8 * b));
      bytes[8] = static_cast<unsigned char>(move >> 8);
      bytes[9] = static_cast<unsigned char>(move);
      bytes[10] = static_cast<unsigned char>(e.weight >> 8);
      bytes[11] = static_cast<unsigned char>(e.weight);
      out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
  }
  ~BookFile() {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  const char* path() const { return path_.c_str(); }

 private:
  std::string dir_, path_;
};

class PolyglotGame : public ::testing::Test {
 protected:
  void TearDown() override { game.setUp(sfen); }
};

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

// The positions and keys of the format's documentation: castling rights lost by a king's move,
// and the en-passant file only when a pawn of the side to move can take.
TEST_F(PolyglotGame, KeysOfTheDocumentedPositions) {
  const struct {
    std::vector<std::string> moves;
    std::uint64_t key;
  } cases[] = {
      {{}, 0x463B96181691FC9CULL},
      {{"e2e4"}, 0x823C9B50FD114196ULL},  // no black pawn beside e4: no en-passant file
      {{"e2e4", "d7d5"}, 0x0756B94461C50FB0ULL},
      {{"e2e4", "d7d5", "e4e5"}, 0x662FAFB965DB29D4ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22A48B5A8E47FF78ULL},  // e5 takes on f6: the file counts
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652A607CA3F242C1ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00FDD303C946BDD9ULL},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3C8123EA7B067637ULL},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5C3F9B829B279560ULL},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(setUpLine(sfen, c.moves));
    EXPECT_EQ(polyglotKey(game.position), c.key) << ::testing::PrintToString(c.moves);
  }
}

// Draws with the seeds 0 to 3999: each move about as often as its weight says, weight 0 never.
// The seeds are fixed, so the counts are the same in every run.
TEST_F(PolyglotGame, DrawsFollowTheWeights) {
  ASSERT_TRUE(setUpLine(sfen, {}));
  std::uint64_t start = polyglotKey(game.position);
  BookFile file({{start - 1, "a2a3", 5},
                 {start, "e2e4", 6},
                 {start, "g1f3", 0},
                 {start, "d2d4", 3},
                 {start, "c2c4", 1},
                 {start + 1, "h2h3", 5}});
  PolyglotBook book;
  ASSERT_TRUE(book.open(file.path())) << book.problem();
  constexpr int kDraws = 4000;
  std::map<std::string, int> counts;
  for (int seed = 0; seed < kDraws; seed++) {
    bool damaged = true;
    counts[coord(book.choose(game.position, static_cast<std::uint64_t>(seed), damaged))]++;
    ASSERT_FALSE(damaged);
  }
  const struct {
    const char* move;
    double share;
  } expected[] = {{"e2e4", 0.6}, {"d2d4", 0.3}, {"c2c4", 0.1}};
  int counted = 0;
  for (const auto& e : expected) {
    double mean = kDraws * e.share, bound = 5 * std::sqrt(kDraws * e.share * (1 - e.share));
    EXPECT_NEAR(counts[e.move], mean, bound) << e.move;
    counted += counts[e.move];
  }
  EXPECT_EQ(counted, kDraws) << "only the moves of positive weight, never g1f3 (weight 0)";
}

// Castling is written as the king taking its own rook; the engine plays the castling move.
TEST_F(PolyglotGame, CastlingEntriesAreTheCastlingMoves) {
  const char* fen = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
  const struct {
    const char* side;
    const char* entry;
    const char* played;
    int rookTo;
  } cases[] = {
      {"w", "e1h1", "e1g1", 5}, {"w", "e1a1", "e1c1", 3}, {"b", "e8h8", "e8g8", 61}, {"b", "e8a8", "e8c8", 59}};
  for (const auto& c : cases) {
    std::string text = fen;
    text.replace(text.find(" w "), 3, std::string(" ") + c.side + " ");
    ASSERT_TRUE(setUpLine(text.c_str(), {}));
    BookFile file({{polyglotKey(game.position), c.entry, 1}});
    PolyglotBook book;
    ASSERT_TRUE(book.open(file.path())) << book.problem();
    bool damaged = true;
    Move m = book.choose(game.position, 1, damaged);
    EXPECT_FALSE(damaged) << c.entry;
    EXPECT_EQ(coord(m), c.played) << c.entry;
    ASSERT_TRUE(m);
    game.doMove(m);
    EXPECT_EQ(game.position.pieceOn(c.rookTo), ROOK) << c.entry << ": the rook moves too";
  }
}

}  // namespace
