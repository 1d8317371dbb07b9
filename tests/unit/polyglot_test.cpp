// The Polyglot book: the key constants the engine ships are the ones the polyglot program
// carries (found in its binary as 781 little-endian words after the first), the keys of the
// positions the format's documentation lists, and moves drawn from a book file in proportion
// to their weights.
#include "engine/polyglot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
      out << bytesOf(e.key, static_cast<unsigned>(to | from << 6), e.weight);
    }
  }
  // An entry as the file holds it.
  static std::string bytesOf(std::uint64_t key, unsigned move, unsigned weight) {
    std::string bytes(16, 0);
    for (int b = 0; b < 8; b++) bytes[b] = static_cast<char>(key >> (56 - 8 * b));
    bytes[8] = static_cast<char>(move >> 8);
    bytes[9] = static_cast<char>(move);
    bytes[10] = static_cast<char>(weight >> 8);
    bytes[11] = static_cast<char>(weight);
    return bytes;
  }
  // A file holding the bytes as they are.
  explicit BookFile(const std::string& bytes) : BookFile(std::vector<Entry>{}) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~BookFile() {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  const char* path() const { return path_.c_str(); }
  const std::string& dir() const { return dir_; }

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

// Files refused when opened, without reading them whole: what is wrong with each.
TEST(Polyglot, OpeningRefusesFilesThatAreNoSoundBook) {
  const std::string e2e4 = BookFile::bytesOf(1, 12 << 6 | 28, 1), a2a3 = BookFile::bytesOf(2, 8 << 6 | 16, 1);
  std::string reversed;
  for (int i = 40; i > 0; i--) reversed += BookFile::bytesOf(static_cast<std::uint64_t>(i), 12 << 6 | 28, 1);
  const struct {
    const char* name;
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"a sound book", e2e4 + a2a3, ""},
      {"no entries", "", "is empty"},
      {"a cut entry", e2e4 + a2a3.substr(0, 15), "is damaged (its size is no multiple of 16 bytes)"},
      {"zeros", std::string(4096, 0), "is damaged (an entry holds no move)"},
      {"random-like keys", reversed, "is damaged (its keys are out of order)"},
      {"no such promotion", e2e4 + BookFile::bytesOf(3, 7 << 12 | 8 << 6 | 16, 1),
       "is damaged (an entry holds no move)"},
  };
  for (const auto& c : cases) {
    BookFile file(c.bytes);
    PolyglotBook book;
    EXPECT_EQ(book.open(file.path()), !*c.problem) << c.name;
    EXPECT_STREQ(book.problem(), c.problem) << c.name;
    EXPECT_EQ(book.empty(), *c.problem != 0) << c.name;
  }
  // Nothing that is no regular file is opened: a pipe would block here.
  BookFile file(std::string{});
  const std::string folder = file.dir() + "/folder.bin", pipe = file.dir() + "/pipe.bin";
  std::filesystem::create_directory(folder);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {folder, pipe, std::string("/dev/null"), file.dir() + "/missing.bin"}) {
    PolyglotBook book;
    EXPECT_FALSE(book.open(path.c_str())) << path;
    EXPECT_STREQ(book.problem(), path.find("missing") == std::string::npos ? kIrregularBook : kUnreadableBook) << path;
  }
}

// 64 GiB of zeros after a sound first entry (a sparse file): the entries checked are read
// from deep in the file (past 4 GiB, also in the i386 build), and nothing is read whole.
TEST(Polyglot, HugeFilesAreReadWhereTheyAreChecked) {
  BookFile file(BookFile::bytesOf(0, 12 << 6 | 28, 1));
  ASSERT_EQ(truncate64(file.path(), off64_t{1} << 36), 0);
  PolyglotBook book;
  EXPECT_FALSE(book.open(file.path()));
  EXPECT_STREQ(book.problem(), "is damaged (an entry holds no move)");
  EXPECT_EQ(book.stamp().size, std::int64_t{1} << 36);
}

// Damage that only a lookup meets (the entries checked at opening are sound): told by
// choose, which gives no move.
TEST_F(PolyglotGame, LookupsTellTheDamageTheyMeet) {
  ASSERT_TRUE(setUpLine(sfen, {}));
  const std::uint64_t start = polyglotKey(game.position);
  auto entries = [&](int count, std::uint64_t key, const char* move) {
    std::vector<Entry> list;
    for (int i = 0; i < count; i++) list.push_back({key, move, 1});
    return list;
  };
  auto join = [](std::vector<Entry> a, const std::vector<Entry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Of 32 entries, those checked at opening are the even ones up to 28 and the last: the odd
  // ones between are out of order, and the halving to the start's key meets one of them.
  std::vector<Entry> halving;
  for (int i = 0; i < 32; i++)
    halving.push_back({i % 2 && i < 30 ? ~std::uint64_t{0} : start - 20 + static_cast<std::uint64_t>(i), "a2a3", 1});
  const struct {
    const char* name;
    std::vector<Entry> entries;
    const char* problem;
  } cases[] = {
      {"256 entries of the start", entries(256, start, "e2e4"), ""},
      {"257 entries of the start", entries(257, start, "e2e4"), "is damaged (a position has more entries than moves)"},
      {"a smaller key after the start's entries",
       join(join(entries(20, start - 1, "a2a3"), entries(3, start, "e2e4")),
            join(entries(1, start - 5, "a2a3"), entries(20, start + 1, "a2a3"))),
       "is damaged (its keys are out of order)"},
      {"a key out of order on the halving", halving, "is damaged (its keys are out of order)"},
      {"an illegal move", entries(1, start, "e2e5"), "is damaged (a move of the book is illegal in its position)"},
  };
  for (const auto& c : cases) {
    BookFile file(c.entries);
    PolyglotBook book;
    ASSERT_TRUE(book.open(file.path())) << c.name << ": " << book.problem();
    bool damaged = false;
    Move m = book.choose(game.position, 7, damaged);
    EXPECT_EQ(damaged, *c.problem != 0) << c.name;
    EXPECT_STREQ(book.problem(), c.problem) << c.name;
    EXPECT_EQ(coord(m), *c.problem ? "-" : "e2e4") << c.name;
  }
}

// A book file written anew while it is open gives no move (it serves from the next opening).
TEST_F(PolyglotGame, AFileWrittenAnewWhileOpenGivesNoMove) {
  ASSERT_TRUE(setUpLine(sfen, {}));
  const std::uint64_t start = polyglotKey(game.position);
  BookFile file({{start, "e2e4", 1}});
  PolyglotBook book;
  ASSERT_TRUE(book.open(file.path())) << book.problem();
  std::ofstream(file.path(), std::ios::binary)
      << BookFile::bytesOf(start, 11 << 6 | 27, 1) << BookFile::bytesOf(start, 11 << 6 | 27, 1);
  bool damaged = true;
  EXPECT_EQ(coord(book.choose(game.position, 1, damaged)), "-");
  EXPECT_FALSE(damaged);
  EXPECT_TRUE(book.empty());
  ASSERT_TRUE(book.open(file.path())) << book.problem();
  EXPECT_EQ(coord(book.choose(game.position, 1, damaged)), "d2d4");
}

}  // namespace
