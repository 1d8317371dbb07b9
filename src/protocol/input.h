// Line input from the front end, shared by both protocols: the readiness test, line reading,
// a look at the next line without taking it, and the reader thread of the builds that read
// input on one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/platform.h"

namespace quandrel {

// Characters of a line that are acted on; the rest of a longer line is dropped.
inline constexpr int kLineChars = 254;

// 1 when a line can be read without waiting, else 0.
int bioskey();
// Reads the next line (at most kLineChars characters and the line end) into buf; the end of
// input reads as "quit".
void readLine(char* buf);
// The longest line read whole (a UCI position command of a game of over 20,000 moves).
inline constexpr std::size_t kLongLineChars = (std::size_t{1} << 17) - 1;
// Reads a whole line into buf (capacity bytes with the terminating zero, at most
// kLongLineChars + 1) without its line end; the part of a longer line that does not fit is
// skipped, and the result is then false. The end of input reads as "quit".
bool readLongLine(char* buf, std::size_t capacity);
// The most characters of the next line that peekLine shows.
inline constexpr std::size_t kPeekChars = 32;
// The beginning of the next line (waiting for it), at most size - 1 characters (size at most
// kPeekChars + 1) and never its line end, into buf; the line stays to be read. At the end of
// input buf holds "quit" (as the line readers read it) and the result is false. Nothing is
// allocated: a line that is left waiting stays in the input, however long it is and however
// many follow it.
bool peekLine(char* buf, std::size_t size);
// Drops the next line (waiting for it).
void skipLine();
// Forgets what peekLine has read ahead (for a new standard input in a test harness).
void forgetPeekedInput();
// Starts the input reader thread of the builds that read input on one.
void startInputReader();
// Tells the reader thread to end (on quit).
void stopInputReader();
// On quit: the builds with a reader thread end the process here; the others return.
void endProcess();

}  // namespace quandrel
