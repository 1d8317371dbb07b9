// Move text and input lines: a move followed by anything but check signs, annotation marks
// and white space is no move, and a line of any length (or with zero bytes) is one line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "board_testutil.h"
#include "protocol/input.h"
#include "protocol/notation.h"

using namespace quandrel;
using quandrel::testutil::moveText;

namespace {

struct TextCase {
  const char* fen;
  std::string text;
  const char* expected;  // the move in coordinates, "illegal" (0) or "none" (-1: no notation)
};

const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* kCastle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
const char* kPromote = "8/4P3/8/8/8/8/k7/6K1 w - - 0 1";

const TextCase kTextCases[] = {
    {kStart, "e2e4", "e2e4"},
    {kStart, "e4", "e2e4"},
    {kStart, "e2e4\n", "e2e4"},
    {kStart, "e2e4\r\n", "e2e4"},
    {kStart, "Nf3+", "g1f3"},
    {kStart, "Nf3#!?", "g1f3"},
    {kStart, "e4 ", "e2e4"},
    // Trailing junk: the text is notation, but no move.
    {kStart, "e2e4\xc3\xa9", "illegal"},
    {kStart, "e2e4e2e4", "illegal"},
    {kStart, "e2e4x", "illegal"},
    {kStart, "e2e4 junk", "illegal"},
    {kStart, "e4+x", "illegal"},
    {kStart, "Nf3\x01", "illegal"},
    {kStart, "Nf3 Nf6", "illegal"},
    {kCastle, "O-O", "e1g1"},
    {kCastle, "O-O-O+", "e1c1"},
    {kCastle, "O-O-O-O", "illegal"},
    {kCastle, "O-Ox", "illegal"},
    {kPromote, "e7e8q", "e7e8q"},
    {kPromote, "e8=N", "e7e8n"},
    {kPromote, "e8=Nq", "illegal"},
    {kPromote, "e7e8qq", "illegal"},
    {kPromote, "e8=Q+", "e7e8q"},
    // No notation at all.
    {kStart,
     "\xc3\xa9"
     "e2e4",
     "none"},
    {kStart, "junk", "none"},
};

TEST(MoveText, OnlyCheckSignsAnnotationsAndWhiteSpaceMayFollowTheMove) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(game.setUp(c.fen));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", c.text.c_str());
    Move m;
    int verdict = parseMove(game.position, buf, game.position.sideToMove, kNoMove, m);
    std::string got = verdict == -1 ? "none" : verdict == 0 ? "illegal" : moveText(m);
    EXPECT_EQ(got, c.expected);
  }
}

// Runs read with the bytes on standard input (through a pipe that holds them all).
template <class Read>
void withInput(const std::string& bytes, Read read) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // room for the whole text before it is read
  int saved = dup(0);
  dup2(fds[0], 0);
  close(fds[0]);
  EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fds[1]);
  std::clearerr(stdin);
  forgetPeekedInput();
  read();
  dup2(saved, 0);
  close(saved);
  std::clearerr(stdin);
  forgetPeekedInput();
}

// Feeds the bytes to readLine through a pipe on standard input; returns the lines read
// until the end of input ("quit").
std::vector<std::string> linesRead(const std::string& bytes) {
  std::vector<std::string> lines;
  withInput(bytes, [&] {
    for (;;) {
      char buf[256];
      readLine(buf);
      if (std::string(buf) == "quit\n") break;
      lines.emplace_back(buf);
    }
  });
  return lines;
}

TEST(InputLine, ALineOfAnyLengthIsOneLine) {
  if (kReaderThread) GTEST_SKIP() << "this build reads input on a reader thread";
  const std::string z254(254, 'z');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"short lines", "new\ne2e4\n", {"new\n", "e2e4\n"}},
      {"exactly the limit", z254 + "\n" + "go\n", {z254 + "\n", "go\n"}},
      {"one over the limit", z254 + "q\nforce\n", {z254 + "\n", "force\n"}},
      {"a tail that reads as a command",
       "result 1-0 {" + std::string(242, 'x') + "quit}\nnew\n",
       {"result 1-0 {" + std::string(242, 'x') + "\n", "new\n"}},
      {"100000 characters", std::string(100000, 'w') + "\nnew\n", {std::string(254, 'w') + "\n", "new\n"}},
      {"a last line without line end", "force\ne2e4", {"force\n", "e2e4"}},
      {"zero bytes", std::string("e2e4\0junk\n", 10), {"e2e4 junk\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linesRead(c.bytes), c.lines);
  }
}

// Lines anywhere in the queue are looked at and dropped in their place; the lines before
// them, however long, stay whole and in order, and the end of input stands past the last.
TEST(InputLine, LinesAreLookedAtAndDroppedInTheirPlace) {
  if (kReaderThread) GTEST_SKIP() << "this build reads input on a reader thread";
  const std::string longLine = "position startpos moves" + std::string(100000, ' ') + "e2e4";
  withInput(longLine + "\nisready\r\nstop\ngo depth 1\n", [&] {
    char peeked[kPeekChars + 1];
    EXPECT_TRUE(lineArrived(3));
    EXPECT_TRUE(peekLine(peeked, sizeof peeked, 1));
    EXPECT_STREQ(peeked, "isready");
    EXPECT_TRUE(peekLine(peeked, sizeof peeked, 2));
    EXPECT_STREQ(peeked, "stop");
    skipLine(2);
    EXPECT_TRUE(peekLine(peeked, sizeof peeked, 2));
    EXPECT_STREQ(peeked, "go depth 1");
    skipLine(1);
    // Past the last line: the end of input, which is never dropped.
    EXPECT_TRUE(lineArrived(5));
    EXPECT_FALSE(peekLine(peeked, sizeof peeked, 2));
    EXPECT_STREQ(peeked, "quit");
    skipLine(2);
    std::vector<char> line(kLongLineChars + 1);
    EXPECT_TRUE(readLongLine(line.data(), line.size()));
    EXPECT_EQ(std::string(line.data()), longLine);
    EXPECT_TRUE(readLongLine(line.data(), line.size()));
    EXPECT_STREQ(line.data(), "go depth 1");
    EXPECT_TRUE(readLongLine(line.data(), line.size()));
    EXPECT_STREQ(line.data(), "quit");
  });
}

}  // namespace
