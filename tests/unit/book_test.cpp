// The opening book: reading quabook.pgn, dropping games that leave the line of play, and
// the random choice among the games that remain.
#include "engine/book.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../common/move_lists.h"
#include "board/position.h"
#include "protocol/cmdline.h"
#include "protocol/notation.h"
#include "protocol/xboard.h"
#include "search/search.h"
#include "shared_game.h"

using namespace quandrel;
using quandrel::testutil::plyList;

namespace {

// Drives the opening book through the shared game object. A test writes PGN text to a temporary
// file, has game.readBook load it and looks at game.book: owner gives the side of a game (0 White,
// 1 Black, 2 unusable), moves its line and count the usable games per side. Play then goes on with
// play() for moves from input and with bookChoice and doMove for the engine's own, and both routes
// drop games that no longer fit. A load also resets the position, the engine's side and the depth
// limit, so the fixture saves the last two and restores them.
std::string coord(Move m) {
  if (!m) return "-";
  std::string s;
  s += static_cast<char>('a' + (m.from() & 7));
  s += static_cast<char>('1' + (m.from() >> 3));
  s += static_cast<char>('a' + (m.to() & 7));
  s += static_cast<char>('1' + (m.to() >> 3));
  // The promotion piece code is the index into the text: 2 gives n, 5 b, 6 r and 7 q. Code 0 means
  // no promotion and adds nothing.
  if (m.promotion()) s += "*pnk.brq"[m.promotion()];
  return s;
}

// The moves of a book game up to its first empty slot, as coordinates.
std::vector<std::string> line(int g) {
  std::vector<std::string> moves;
  for (int p = 0; p < kBookPlies && game.book.moves[g][p]; p++) moves.push_back(coord(game.book.moves[g][p]));
  return moves;
}

// Runs of spaces count as one separator and "" gives an empty vector, which equals the line of a
// game without moves.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Counts the games of one side afresh from the owner table, as a check on the running totals in
// game.book.count.
int countFlag(int side) {
  int n = 0;
  for (int f : game.book.owner) n += f == side;
  return n;
}

// A legal game of 20 full moves; its first 32 plies fill a book game.
constexpr const char* kLongGame =
    "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 6.Re1 b5 7.Bb3 d6 8.c3 O-O 9.h3 Nb8 10.d4 Nbd7 "
    "11.Nbd2 Bb7 12.Bc2 Re8 13.Nf1 Bf8 14.Ng3 g6 15.a4 c5 16.d5 c4 17.Bg5 h6 18.Be3 Nc5 19.Qd2 h5 "
    "20.Bg5 Be7 1/2-1/2";
// The first 32 plies of kLongGame as coordinates, indexed by ply, so even entries are White's
// moves and odd ones Black's.
constexpr const char* kLongGame32[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6",
                                       "e1g1", "f8e7", "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8g8",
                                       "h2h3", "c6b8", "d2d4", "b8d7", "b1d2", "c8b7", "b3c2", "f8e8",
                                       "d2f1", "e7f8", "f1g3", "g7g6", "a2a4", "c7c5", "d4d5", "c5c4"};

class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quandrel-book-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs the writable buffer of the string; the
    // unique folder keeps parallel runs apart.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/quabook.pgn";
    // Saved because readBook sets both values itself.
    savedEngineSide_ = game.engineSide;
    savedMaxDepth_ = game.clock.maxDepth;
  }

  // The order matters: the folder goes first, so that none.pgn surely does not exist, and the
  // saved values come back after readBook, which would overwrite them.
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    // Leave an empty book and the start position behind for the tests that follow.
    game.readBook((dir_ + "/none.pgn").c_str());
    game.engineSide = savedEngineSide_;
    game.clock.maxDepth = savedMaxDepth_;
  }

  // Writes the text as the book file and reads it; returns what the reader wrote.
  struct Output {
    std::string out, err;
  };
  Output load(const std::string& text) {
    {
      // The inner block closes the stream, so the text is on disk before readBook opens the file.
      // Binary mode keeps the bytes as given.
      std::ofstream f(path_, std::ios::binary);
      f << text;
    }
    return loadFile(path_);
  }
  // Captures both streams around the load, so a test can demand a message or demand silence.
  static Output loadFile(const std::string& file) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    game.readBook(file.c_str());
    Output o;
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
  }

  // Plays a move of the game from input, for the side to move.
  void play(const std::string& text) {
    // handleMoveLine takes a writable character buffer, so the text is copied first. The buffer
    // has room for 63 characters, far more than a move needs.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", text.c_str());
    int parsed = 0;
    testing::internal::CaptureStdout();
    xboard_.handleMoveLine(buf, game.position.sideToMove, &parsed);
    // Ends the capture and drops the text; what the protocol prints for a move is not under test
    // here.
    testing::internal::GetCapturedStdout();
    // parsed starts at 0 and must have become positive, so a mistyped or illegal move in a test's
    // script does not pass unnoticed.
    ASSERT_GT(parsed, 0) << text;
  }

  // The state every load must leave, whatever the file held.
  static void expectSane() {
    // The loaded state is read before anything else, because setUp below replaces the position and
    // closes the book.
    int loadedBook = game.book.open;
    HashKey loaded = game.position.keyFor(game.position.sideToMove);
    int loadedPly = game.position.gamePly, loadedFifty = game.position.fiftyMoveCount;
    // Sets up the real start position as the reference; the values noted above must equal what it
    // gives.
    ASSERT_TRUE(game.setUp(sfen));
    EXPECT_EQ(loaded, game.position.keyFor(game.position.sideToMove)) << "the start position is set up";
    EXPECT_EQ(loadedPly, game.position.gamePly);
    EXPECT_EQ(loadedFifty, game.position.fiftyMoveCount);
    EXPECT_EQ(game.position.sideToMove, WHITE);
    // These two are fixed results of a load, whatever they were before it.
    EXPECT_EQ(game.engineSide, 1);
    EXPECT_EQ(game.clock.maxDepth, 32);
    for (int side = 0; side < 2; side++) {
      EXPECT_GE(game.book.count[side], 0);
      // The totals must match the table; the elimination of games changes both, and the random
      // choice depends on them.
      EXPECT_EQ(game.book.count[side], countFlag(side));
    }
    EXPECT_LE(game.book.count[0] + game.book.count[1], kBookGames);
    int usable = 0;
    for (int g = 0; g < kBookGames; g++) {
      ASSERT_TRUE(game.book.owner[g] >= 0 && game.book.owner[g] <= 2) << g;
      // Unusable games may have an empty line or keep their moves, so nothing is asked of them.
      if (game.book.owner[g] == 2) continue;
      usable++;
      EXPECT_NE(game.book.moves[g][0], kNoMove) << "usable game " << g << " has a first move";
      // Every stored move is a legal move of the game's own line.
      ASSERT_TRUE(game.setUp(sfen));
      // Replays the line from the start position, generating the legal moves before each ply. A
      // line ends at the first empty slot or after kBookPlies.
      for (int p = 0; p < kBookPlies && game.book.moves[g][p]; p++) {
        game.position.generateMoves(game.position.checkersOf(game.position.sideToMove), game.position.sideToMove,
                                    plyList(0));
        bool legal = false;
        for (int j = 0; j < plyList(0).size; j++) legal |= plyList(0).moves[j] == game.book.moves[g][p];
        // Checked before makeMove, which must not be given a move that is not legal here.
        ASSERT_TRUE(legal) << "game " << g << " ply " << p;
        game.position.makeMove(game.book.moves[g][p], game.position.sideToMove);
        // The side is switched by hand after makeMove; the next ply would otherwise be generated
        // for the wrong colour.
        game.position.sideToMove ^= 1;
      }
    }
    // The book is open exactly when at least one game is usable.
    EXPECT_EQ(loadedBook, usable > 0 ? 1 : 0);
    // The replay has left the position somewhere in the last line; callers expect the start
    // position.
    ASSERT_TRUE(game.setUp(sfen));
    // _parse_fen closes the book; put back what the load decided.
    game.book.open = loadedBook;
  }

  std::string dir_, path_;
  int savedEngineSide_ = 0, savedMaxDepth_ = 0;
  XboardSession xboard_{game, LaunchOptions()};  // plays the moves and thinks as the xboard protocol does
};

// Two one-game books with the same opening moves. White's line ends with White's second move and
// Black's with Black's second move, so in both the engine has the last word.
const std::string kWhiteBook = "[White \"Quandrel 5.2\"]\n1.e4 e5 2.Nf3 *\n";
const std::string kBlackBook = "[Black \"Quandrel 5.2\"]\n1.e4 e5 2.Nf3 Nc6 *\n";
// A file cut off after the tags of its last game.
const std::string kTruncatedBlackBook = kBlackBook + "[Event \"?\"]\n[Black \"Quandrel 5.2\"]\n";

// How a file is read: per game index, its side (flag) and its stored line.
struct LoadCase {
  const char* name;
  std::string text;
  std::vector<std::pair<int, std::string>> games;  // flag, line as coordinates
  int whiteGames, blackGames;
  const char* out;  // text the reader must write on standard output ("" for nothing)
  const char* err;  // text the reader must write on standard error ("" for nothing)
};

// Each row is a whole file and what becomes of it. The first seven letters of the name after the
// quote decide, so "Quandre" counts and "quandrel" does not. A movetext line starting with 1 opens
// a new game, which is why "10.Ba4" is tried from the start position and is illegal. Long lines
// are read in pieces of 254 characters: "1.e4 e5" and 247 spaces fill one piece, so "1.d4 d5"
// begins the next and becomes a game without tags, flag 2.
const std::vector<LoadCase> kLoadCases = {
    {"one white game", kWhiteBook, {{0, "e2e4 e7e5 g1f3"}}, 1, 0, "", ""},
    {"one black game", kBlackBook, {{1, "e2e4 e7e5 g1f3 b8c6"}}, 0, 1, "", ""},
    {"header without the engine",
     "[Event \"Club\"]\n[White \"Fritz\"]\n[Black \"Crafty\"]\n1.e4 e5 2.Nf3 *\n",
     {{2, "e2e4 e7e5 g1f3"}},
     0,
     0,
     "",
     ""},
    {"lower-case name", "[White \"quandrel\"]\n1.e4 e5 *\n", {{2, "e2e4 e7e5"}}, 0, 0, "", ""},
    {"name without the quote", "[White Quandrel]\n1.e4 e5 *\n", {{2, "e2e4 e7e5"}}, 0, 0, "", ""},
    {"seven letters name the engine", "[White \"Quandre\"]\n1.e4 e5 *\n", {{0, "e2e4 e7e5"}}, 1, 0, "", ""},
    {"any other tag counts as white", "[Event \"Quandrel gauntlet\"]\n1.d4 *\n", {{0, "d2d4"}}, 1, 0, "", ""},
    {"tab between tag and value", "[Black\t\"Quandrel\"]\n1.d4 d5 *\n", {{1, "d2d4 d7d5"}}, 0, 1, "", ""},
    {"a later matching tag overrides (black)",
     "[White \"Quandrel\"]\n[Black \"Quandrel\"]\n1.c4 *\n",
     {{1, "c2c4"}},
     0,
     1,
     "",
     ""},
    {"a later matching tag overrides (white)",
     "[Black \"Quandrel\"]\n[White \"Quandrel\"]\n1.c4 *\n",
     {{0, "c2c4"}},
     1,
     0,
     "",
     ""},
    {"tags belong to the next movetext only",
     "[White \"Quandrel\"]\n1.e4 *\n[White \"Other\"]\n1.d4 *\n[Black \"Quandrel\"]\n1.c4 c5 *\n",
     {{0, "e2e4"}, {2, "d2d4"}, {1, "c2c4 c7c5"}},
     1,
     1,
     "",
     ""},
    {"blank lines, comments and spacing",
     "\n; a comment line\n[White \"Quandrel\"]\n\n{a note}\n1.e4   e5\t2.Nf3 Nc6 *\n",
     {{0, "e2e4 e7e5 g1f3 b8c6"}},
     1,
     0,
     "",
     ""},
    {"result after black's move ends the game",
     "[White \"Quandrel\"]\n1.e4 e5 2.Nf3 Nc6 1-0\n",
     {{0, "e2e4 e7e5 g1f3 b8c6"}},
     1,
     0,
     "",
     ""},
    {"result where black's move is expected",
     "[White \"Quandrel\"]\n1.e4 e5 2.Nf3 1-0\n",
     {{0, "e2e4 e7e5 g1f3"}},
     1,
     0,
     "UNKNOWN COMMAND: 1-0",
     ""},
    {"movetext of a result only", "[White \"Quandrel\"]\n1-0\n", {{2, ""}}, 0, 0, "", ""},
    {"illegal first move", "[White \"Quandrel\"]\n1.Ke2 e5 *\n", {{2, ""}}, 0, 0, "", "Illegal move: Ke2"},
    {"illegal later move keeps the moves before",
     "[Black \"Quandrel\"]\n1.e4 e5 2.Ke3 Nc6 *\n",
     {{1, "e2e4 e7e5"}},
     0,
     1,
     "",
     "Illegal move: Ke3"},
    {"coordinates, captures, checks and castling",
     "[White \"Quandrel\"]\n1.e2e4 d7d5 2.exd5 Qxd5 3.Nc3 Qa5 4.d4 Nf6 5.Nf3 Bf5 6.Bc4 e6 7.O-O c6 "
     "8.Bd2 Bb4 9.a3 Bxc3 10.Bxc3 Qc7 11.Re1 O-O 12.Qe2 Nbd7 13.Ba2 Rfe8 14.Rad1 h6 15.h3 Nd5 "
     "16.Bxd5 exd5 *\n",
     {{0,
       "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 d2d4 g8f6 g1f3 c8f5 f1c4 e7e6 e1g1 c7c6 c1d2 f8b4 a2a3 b4c3 "
       "d2c3 a5c7 f1e1 e8g8 d1e2 b8d7 c4a2 f8e8 a1d1 h7h6 h2h3 f6d5 a2d5 e6d5"}},
     1,
     0,
     "",
     ""},
    {"a mate in the book writes no result",
     "[Black \"Quandrel\"]\n1.f3 e5 2.g4 Qh4#\n",
     {{1, "f2f3 e7e5 g2g4 d8h4"}},
     0,
     1,
     "",
     ""},
    {"a repetition in the book writes no result",
     "[White \"Quandrel\"]\n1.Nf3 Nf6 2.Ng1 Ng8 3.Nf3 Nf6 4.Ng1 Ng8 *\n",
     {{0, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8"}},
     1,
     0,
     "",
     ""},
    {"promotion",
     "[White \"Quandrel\"]\n1.e4 f5 2.exf5 g6 3.fxg6 Bg7 4.gxh7 Nc6 5.hxg8=Q *\n",
     {{0, "e2e4 f7f5 e4f5 g7g6 f5g6 f8g7 g6h7 b8c6 h7g8q"}},
     1,
     0,
     "",
     ""},
    {"only the first 32 plies are read",
     std::string("[White \"Quandrel\"]\n") + kLongGame + "\n",
     {{0,
       "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6b8 "
       "d2d4 b8d7 b1d2 c8b7 b3c2 f8e8 d2f1 e7f8 f1g3 g7g6 a2a4 c7c5 d4d5 c5c4"}},
     1,
     0,
     "",
     ""},
    {"nothing after the 32nd ply is played, not even an illegal move",
     std::string("[White \"Quandrel\"]\n1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 6.Re1 b5 7.Bb3 d6 "
                 "8.c3 O-O 9.h3 Nb8 10.d4 Nbd7 11.Nbd2 Bb7 12.Bc2 Re8 13.Nf1 Bf8 14.Ng3 g6 15.a4 c5 "
                 "16.d5 c4 17.Qxh8 Zz9 *\n"),
     {{0,
       "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6b8 "
       "d2d4 b8d7 b1d2 c8b7 b3c2 f8e8 d2f1 e7f8 f1g3 g7g6 a2a4 c7c5 d4d5 c5c4"}},
     1,
     0,
     "",
     ""},
    {"a continuation line beginning with 1 is a new game from the start",
     "[White \"Quandrel\"]\n1.e4 e5 2.Nf3 Nc6 3.Bb5 a6\n10.Ba4 Nf6 *\n[Black \"Quandrel\"]\n1.d4 Nf6 *\n",
     {{0, "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6"}, {2, ""}, {1, "d2d4 g8f6"}},
     1,
     1,
     "",
     "Illegal move: Ba4"},
    {"a continuation line beginning with another digit is skipped",
     "[White \"Quandrel\"]\n1.e4 e5 2.Nf3 Nc6 3.Bb5 a6\n4.Ba4 Nf6 *\n[Black \"Quandrel\"]\n1.d4 Nf6 *\n",
     {{0, "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6"}, {1, "d2d4 g8f6"}},
     1,
     1,
     "",
     ""},
    {"a long line is read in pieces of 254 characters",
     "[White \"Quandrel\"]\n1.e4 e5" + std::string(247, ' ') + "1.d4 d5 *\n",
     {{0, "e2e4 e7e5"}, {2, "d2d4 d7d5"}},
     1,
     0,
     "",
     ""},
    {"a move number with spaces ends the game", "[White \"Quandrel\"]\n1. e4 e5 *\n", {{2, ""}}, 0, 0, "", ""},
};

TEST_F(BookTest, ReadsGamesSidesAndLines) {
  for (const LoadCase& c : kLoadCases) {
    SCOPED_TRACE(c.name);
    Output o = load(c.text);
    // The rows list the games in file order, which is also their index in the table.
    for (std::size_t g = 0; g < c.games.size(); g++) {
      EXPECT_EQ(game.book.owner[g], c.games[g].first) << "game " << g;
      EXPECT_EQ(line(static_cast<int>(g)), split(c.games[g].second)) << "game " << g;
    }
    // The slot behind the last expected game must still be marked unusable, so a stray extra game
    // is noticed.
    EXPECT_EQ(game.book.owner[c.games.size()], 2) << "no game beyond the expected ones";
    EXPECT_EQ(game.book.count[0], c.whiteGames);
    EXPECT_EQ(game.book.count[1], c.blackGames);
    EXPECT_EQ(game.book.open, c.whiteGames + c.blackGames > 0 ? 1 : 0);
    // An expected message may stand among other output, so it is searched for; an empty
    // expectation demands complete silence.
    if (*c.out)
      EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out;
    else
      EXPECT_EQ(o.out, "");
    if (*c.err)
      EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    else
      EXPECT_EQ(o.err, "");
    // Called last, since it sets up positions of its own. The next row starts from a fresh load
    // anyway.
    expectSane();
  }
}

// Starts from another position, side and depth on purpose, so that expectSane can pass only if the
// load resets them even without a file.
TEST_F(BookTest, MissingFileGivesAnEmptyBookAndTheStartPosition) {
  ASSERT_TRUE(game.setUp("4k3/8/8/8/8/8/8/4K3 b - - 0 1"));
  game.engineSide = -1;
  game.clock.maxDepth = 5;
  Output o = loadFile(dir_ + "/missing.pgn");
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(game.book.count[0] + game.book.count[1], 0);
  EXPECT_EQ(game.book.open, 0);
  expectSane();
}

// A game seen from the engine's side: plain words are moves read from input, "!move" is
// the book move the engine must take at that point, "!search" means no book move is left.
struct GameCase {
  const char* name;
  const std::string* book;
  const char* steps;
};

// Scripts for the two small books. In the second row 1...c5 does not match the stored e7e5, so the
// single game drops out and the next request finds nothing. In the third the line is used up after
// g1f3.
const std::vector<GameCase> kGameCases = {
    {"white book: opens e2e4, answers 1...e5 with g1f3", &kWhiteBook, "!e2e4 e5 !g1f3"},
    {"white book: 1...c5 leaves the book", &kWhiteBook, "!e2e4 c5 !search"},
    {"white book: nothing after 2...Nc6", &kWhiteBook, "!e2e4 e5 !g1f3 Nc6 !search"},
    {"black book: answers 1.e4 and 2.Nf3", &kBlackBook, "e4 !e7e5 Nf3 !b8c6"},
    {"black book: 1.d4 is not in it", &kBlackBook, "d4 !search"},
    {"black book has no white move", &kBlackBook, "!search"},
    {"white book has no black move", &kWhiteBook, "e4 !search"},
    {"truncated black book: the tags without movetext take no part", &kTruncatedBlackBook, "e4 !e7e5 Nf3 !b8c6"},
};

TEST_F(BookTest, PlaysBookMovesUntilTheLineEnds) {
  for (const GameCase& c : kGameCases) {
    // These books hold at most one candidate at a time, so the answer must not depend on the seed.
    for (unsigned seed : {1u, 4242u, 2000000011u}) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      // Loaded anew for each run: the moves drop games and an empty choice closes the book.
      load(*c.book);
      for (const std::string& step : split(c.steps)) {
        if (step[0] != '!') {
          play(step);
          continue;
        }
        // Losing the last fitting game does not close the book by itself; that happens when
        // bookChoice finds no candidate, as checked below.
        ASSERT_EQ(game.book.open, 1) << "the book is still open before " << step;
        Move m = game.bookChoice(seed);
        if (step == "!search") {
          EXPECT_EQ(m, kNoMove);
          EXPECT_EQ(game.book.open, 0) << "the book is closed for the rest of the game";
          // Nothing follows "!search" in a script, because the engine would have to think from
          // here on.
          break;
        }
        // substr(1) removes the exclamation mark. A wrong choice ends the test, since the rest of
        // the script would no longer fit the position.
        ASSERT_EQ(coord(m), step.substr(1));
        // doMove also drops the games that do not go on from this move, as play() does for moves
        // from input.
        game.doMove(m);
      }
    }
  }
}

TEST_F(BookTest, BookMoveIsPlayedWithoutSearching) {
  load(kWhiteBook);
  xboard_.showThinking = 1;
  testing::internal::CaptureStdout();
  int r = xboard_.calc(1, 100000);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r, 0);
  // rfind with position 0 is a test for the beginning of the text. Zero counts show that no search
  // ran. The number after "cs: " is left open and the check picks up again at " knps: 0".
  EXPECT_EQ(out.rfind("1. ... e2e4\n\nkibitz W: 0 Nodes: 0 QNodes: 0 Evals: 0 cs: ", 0), 0u) << out;
  EXPECT_NE(out.find(" knps: 0\n"), std::string::npos) << out;
  EXPECT_EQ(game.position.gamePly, 1);
  EXPECT_EQ(game.book.open, 1) << "the game goes on in the book (1...e5 is in it)";
}

// A game stays when the move played is its move at this ply and another move follows it. The
// owners start as 0, 0, 1, 1, 1, 0; 1.e4 removes both d4 games because they differ and the last
// game because it ends. Both sides' games are tested after moves of either side.
TEST_F(BookTest, EliminationChecksGamesOfBothSidesAfterEveryMove) {
  load(
      "[White \"Quandrel\"]\n1.e4 e5 2.Nf3 *\n"
      "[White \"Quandrel\"]\n1.d4 d5 *\n"
      "[Black \"Quandrel\"]\n1.e4 c5 2.Nf3 d6 *\n"
      "[Black \"Quandrel\"]\n1.e4 e5 2.Nf3 Nc6 *\n"
      "[Black \"Quandrel\"]\n1.d4 Nf6 *\n"
      "[White \"Quandrel\"]\n1.e4 *\n");
  ASSERT_EQ(game.book.count[0], 3);
  ASSERT_EQ(game.book.count[1], 3);
  struct Step {
    const char* move;
    std::vector<int> flags;  // of games 0..5 after the move
  };
  const Step steps[] = {
      // The one-move game leaves once its move is played: nothing follows it.
      {"e4", {0, 2, 1, 1, 2, 2}},
      // A black move drops a black game although the engine did not play it.
      {"e5", {0, 2, 2, 1, 2, 2}},
      // The white game's line ends with this move.
      {"Nf3", {2, 2, 2, 1, 2, 2}},
      {"Nc6", {2, 2, 2, 2, 2, 2}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.move);
    play(s.move);
    for (int g = 0; g < 6; g++) EXPECT_EQ(game.book.owner[g], s.flags[g]) << "game " << g;
    // The totals are compared with a fresh count after each move, since they are kept apart from
    // the owner table.
    EXPECT_EQ(game.book.count[0], countFlag(0));
    EXPECT_EQ(game.book.count[1], countFlag(1));
  }
}

// Plays the long game with the engine as Black: odd plies come from the book, even ones from
// input. The movetext goes on after ply 32, but the table holds no more, so the game must drop out
// there.
TEST_F(BookTest, GameLeavesTheBookAfterItsThirtySecondPly) {
  load(std::string("[Black \"Quandrel\"]\n") + kLongGame + "\n");
  ASSERT_EQ(game.book.count[1], 1);
  for (int p = 0; p < kBookPlies; p++) {
    SCOPED_TRACE(p);
    if (p % 2 == 1) {
      // With one candidate in the book the seed has no influence.
      Move m = game.bookChoice(7);
      ASSERT_EQ(coord(m), kLongGame32[p]);
      game.doMove(m);
    } else {
      play(kLongGame32[p]);
    }
    // Before the last stored ply one game is left: at p = 30, 31 < 32 gives 1. At p = 31 the line
    // is used up and the count falls to 0.
    EXPECT_EQ(game.book.count[1], p + 1 < kBookPlies ? 1 : 0);
  }
}

TEST_F(BookTest, SetboardEndsTheBookUntilTheNextNewGame) {
  load(kWhiteBook);
  ASSERT_EQ(game.book.open, 1);
  // The position is the same as before; setting it up is enough to close the book.
  ASSERT_TRUE(game.setUp(sfen));
  EXPECT_EQ(game.book.open, 0);
  EXPECT_EQ(game.book.count[0], 1) << "the games stay, only their use ends";
  // Reading the file again is what opens the book.
  load(kWhiteBook);
  EXPECT_EQ(game.book.open, 1);
}

TEST_F(BookTest, ChoosesAmongGamesOfTheSideInIndexOrder) {
  load(
      "[White \"Quandrel\"]\n1.e4 *\n"
      "[Black \"Quandrel\"]\n1.g3 c5 *\n"
      "[White \"Other\"]\n1.b3 *\n"
      "[White \"Quandrel\"]\n1.d4 *\n"
      "[White \"Quandrel\"]\n1.c4 *\n");
  ASSERT_EQ(game.book.count[0], 3);
  // White's games stand at indexes 0, 3 and 4. The black game at 1 and the one of another player
  // at 2 are skipped, not counted as places.
  const char* byIndex[] = {"e2e4", "d2d4", "c2c4"};
  for (unsigned seed = 0; seed < 200; seed++) {
    // Repeats the choice outside the book: srand with the seed, one rand() and the remainder by
    // the number of candidates. This fixes how bookChoice uses the seed, so a further rand() call
    // in it would break the test. A remainder of 2 must give the third white game, c2c4.
    std::srand(seed);
    int r = std::rand() % 3;
    // bookChoice returns a move without playing it, so all 200 seeds are tried in the start
    // position.
    EXPECT_EQ(coord(game.bookChoice(seed)), byIndex[r]) << "seed " << seed;
  }
}

TEST_F(BookTest, EveryCandidateGameHasTheSameChance) {
  // Two games open e4 and one d4: e2e4 comes two times in three.
  load(
      "[White \"Quandrel\"]\n1.e4 e5 *\n"
      "[White \"Quandrel\"]\n1.e4 c5 *\n"
      "[White \"Quandrel\"]\n1.d4 d5 *\n");
  ASSERT_EQ(game.book.count[0], 3);
  // For 3000 draws with a chance of 2/3 the standard deviation of the share is about 0.0086, so
  // the tolerance of 0.04 below is more than four times that.
  const int draws = 3000;
  int e4 = 0, d4 = 0;
  for (int k = 0; k < draws; k++) {
    // Seeds spaced like the millisecond clock readings of successive moves.
    unsigned seed = 1700000000u + 7919u * static_cast<unsigned>(k);
    std::string m = coord(game.bookChoice(seed));
    e4 += m == "e2e4";
    d4 += m == "d2d4";
  }
  // Each draw must have given one of the two moves; an empty choice would count for neither and
  // show up here.
  EXPECT_EQ(e4 + d4, draws);
  EXPECT_NEAR(static_cast<double>(e4) / draws, 2.0 / 3.0, 0.04);
}

// Fills the table exactly and then adds 12 more games, with first moves and a side that the fill
// does not use. A game written past the end or over an old one would show in the counts or the
// first moves.
TEST_F(BookTest, GamesBeyondTheTableAreIgnored) {
  std::string text;
  for (int g = 0; g < kBookGames; g++) text += "[White \"Quandrel\"]\n1.e4 e5 *\n";
  for (int g = 0; g < 6; g++) text += "[White \"Quandrel\"]\n1.d4 d5 *\n[Black \"Quandrel\"]\n1.c4 *\n";
  Output o = load(text);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(game.book.count[0], kBookGames);
  EXPECT_EQ(game.book.count[1], 0);
  for (int g = 0; g < kBookGames; g++) ASSERT_EQ(coord(game.book.moves[g][0]), "e2e4") << g;
  expectSane();
}

// Files the reader must survive: it ends, and leaves a consistent book and the start position.
TEST_F(BookTest, SurvivesHostileFiles) {
  // A fixed seed gives the same files in each run, so a failure can be repeated.
  std::mt19937 rng(20240601);
  struct Hostile {
    const char* name;
    std::string text;
  };
  std::vector<Hostile> files;

  // Plain random bytes include zero bytes and line ends at any place.
  std::string bytes(65536, 0);
  for (char& c : bytes) c = static_cast<char>(rng() & 255);
  files.push_back({"random bytes", bytes});

  // Random bytes drawn mostly from the characters the reader looks at.
  const std::string alphabet = "[]\"1.23 \n\tQuandrelWhiteBlack*-/eNfxO=+#9";
  // Drawing from the reader's own characters makes tags, numbers and move-like words far more
  // frequent than in plain random bytes, so the text gets deeper into the parser.
  std::string biased(65536, 0);
  for (char& c : biased) c = alphabet[rng() % alphabet.size()];
  files.push_back({"random book characters", biased});

  std::string moves = "1.";
  while (moves.size() < 100000) moves += "e4 e5 ";
  // One line far longer than a piece of 254 characters, so it has to be read in many parts.
  files.push_back({"100000-character movetext line", "[White \"Quandrel\"]\n" + moves + "\n"});
  files.push_back({"100000-character tag line", "[White \"Quandrel" + std::string(100000, 'x') + "\"]\n1.e4 e5 *\n"});
  files.push_back({"100000-character word", "[White \"Quandrel\"]\n1.e4" + std::string(100000, '9') + "\n"});
  std::string ones(100000, '1');
  // A line that starts like movetext but consists of one endless number.
  files.push_back({"100000 ones", ones + "\n"});
  std::string games;
  for (int g = 0; g < 5000; g++) {
    // The side alternates with g % 2 and the line with g % 3, so both openings occur for both
    // sides.
    games += g % 2 ? "[Black \"Quandrel\"]\n" : "[White \"Quandrel\"]\n";
    games += g % 3 ? "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 *\n" : "1.d4 Nf6 2.c4 e6 3.Nc3 Bb4 *\n";
  }
  // Has to stay the last entry: the check after the loop reads the counts this file leaves behind.
  files.push_back({"5000 games", games});

  for (const Hostile& h : files) {
    SCOPED_TRACE(h.name);
    // The captured output is ignored; for these files the state afterwards is what counts.
    load(h.text);
    expectSane();
  }
  // The 5000-game file fills the table.
  EXPECT_EQ(game.book.count[0] + game.book.count[1], kBookGames);
}

// What the book tells through its reporter.
std::vector<std::string> told;
// Copies the text into a string, so the test does not depend on how long the caller's buffer
// lives.
void tell(const char* text) { told.push_back(text); }

// Files that are no book: told once what is wrong, then read no more (an empty book at every
// new game, nothing told) until the file changes. A pipe is never opened (it would block),
// nor a folder; 64 GiB of zeros (a sparse file) is read no further than a book could reach.
TEST_F(BookTest, FilesThatAreNoBookAreToldOnceUntilTheyChange) {
  const struct {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; the path comes
    // in as an argument.
    void (*make)(const std::string& path);
    const char* problem;
  } cases[] = {
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "is no regular file"},
      {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is no regular file"},
      {"an empty file", [](const std::string& p) { std::ofstream{p}; }, "holds no game the engine played"},
      {"64 GiB of zeros",
       [](const std::string& p) {
         // truncate64 needs an existing file, so an empty one is created first. The shift is done
         // in off64_t, as an int cannot hold 2 to the power of 36.
         std::ofstream{p};
         ASSERT_EQ(truncate64(p.c_str(), off64_t{1} << 36), 0);
       },
       "holds no game the engine played"},
      {"games of others", [](const std::string& p) { std::ofstream{p} << "[White \"Someone\"]\n1.e4 e5 *\n"; },
       "holds no game the engine played"},
  };
  game.setBookReporter(tell);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the row before left at this path; remove_all copes with a folder, a pipe, a
    // file or nothing at all.
    std::filesystem::remove_all(path_);
    c.make(path_);
    // Messages of the previous row must not count towards the single one expected below.
    told.clear();
    // Three loads of the unchanged path stand for three new games. The book stays closed in each,
    // yet the message must come once.
    for (int newGame = 0; newGame < 3; newGame++) {
      loadFile(path_);
      EXPECT_EQ(game.book.open, 0);
      expectSane();
    }
    // Ends the test when the number is wrong, so told[0] below is not read from an empty vector.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "book " + path_ + " " + c.problem + "; the engine plays without it");
    // Written anew as a book, it is read again at once.
    std::filesystem::remove_all(path_);
    // Puts a usable book at the same path. The earlier refusal must not stick to the path, and a
    // good file adds no message.
    load(kWhiteBook);
    EXPECT_EQ(game.book.count[0], 1);
    EXPECT_EQ(told.size(), 1u);
  }
  // The game object is shared with other tests, so the reporter is taken out again.
  game.setBookReporter(nullptr);
}

// The shipped book: every game is the engine's own and reads without a complaint.
TEST_F(BookTest, ShippedBookLoadsCleanly) {
  const std::string file = std::string(QUANDREL_SOURCE_DIR) + "/book/quabook.pgn";
  std::ifstream in(file);
  // Checked first because a missing file would load quietly as an empty book.
  ASSERT_TRUE(in.good()) << file;
  int games = 0;
  bool named = false, inTags = false;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("[", 0) == 0) {
      // The first tag of a block forgets the names of the game before, so each game has to name
      // the engine itself.
      if (!inTags) named = false;
      inTags = true;
      // Collected over the whole block, as the engine may stand in either of the two tags.
      named |= l.rfind("[White \"Quandrel", 0) == 0 || l.rfind("[Black \"Quandrel", 0) == 0;
    } else if (l.rfind("1", 0) == 0) {
      // Movetext lines start with 1, as the reader expects them. A second such line without tags
      // between would be read as another game, and inTags catches it.
      EXPECT_TRUE(inTags) << "game " << games << " has tag pairs";
      EXPECT_TRUE(named) << "game " << games << " names the engine";
      // The reader takes at most 254 characters at once, so a longer line would be split and its
      // rest read separately.
      EXPECT_LT(l.size(), 254u) << "game " << games << ": the movetext is read in one piece";
      inTags = false;
      games++;
    }
  }
  EXPECT_GE(games, 100);
  Output o = loadFile(file);
  // Comes before the check for empty output below, so that the usual kinds of trouble fail with a
  // plain cause.
  EXPECT_EQ(o.out.find("UNKNOWN COMMAND"), std::string::npos) << o.out;
  EXPECT_EQ(o.err.find("Illegal move"), std::string::npos) << o.err;
  // Nor any result: a book game that ended in a draw or a mate within the plies read
  // would announce it to the front end at every new game.
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  // All games counted above must be usable, up to the size of the table; the smaller of the two
  // numbers is the target.
  EXPECT_EQ(game.book.count[0] + game.book.count[1], std::min(games, kBookGames)) << "every game is usable";
  EXPECT_GT(game.book.count[0], 0);
  EXPECT_GT(game.book.count[1], 0);
  expectSane();
}

}  // namespace
