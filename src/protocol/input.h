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

// The lines that have come and are not read yet form a queue; a line in it is named by its
// place (0 is the next line to be read). At the end of input every place past the last line
// holds "quit", as the line readers read it.

// 1 when a line can be read without waiting, else 0.
int bioskey();
// Whether the line at place index has begun to come (or the end of input stands there); never
// waits.
bool lineArrived(std::size_t index);
// Reads the next line (at most kLineChars characters and the line end) into buf; the end of
// input reads as "quit".
void readLine(char* buf);
// The longest line read whole (a UCI position command of a game of over 20,000 moves).
inline constexpr std::size_t kLongLineChars = (std::size_t{1} << 17) - 1;
// Reads a whole line into buf (capacity bytes with the terminating zero, at most
// kLongLineChars + 1) without its line end; the part of a longer line that does not fit is
// skipped, and the result is then false. The end of input reads as "quit".
bool readLongLine(char* buf, std::size_t capacity);
// The most characters of a line that peekLine shows.
inline constexpr std::size_t kPeekChars = 32;
// The beginning of the line at place index (waiting for it), at most size - 1 characters (size
// at most kPeekChars + 1) and never its line end, into buf; the line stays to be read. At the
// end of input buf holds "quit" and the result is false. The lines before it stay in the
// queue, however long they are and however many.
bool peekLine(char* buf, std::size_t size, std::size_t index = 0);
// Drops the line at place index (waiting for it); the lines around it stay, in order. The end
// of input is never dropped.
void skipLine(std::size_t index = 0);
// Forgets what peekLine has read ahead (for a new standard input in a test harness).
void forgetPeekedInput();
// Starts the input reader thread of the builds that read input on one.
void startInputReader();
// Tells the reader thread to end (on quit).
void stopInputReader();
// On quit: the builds with a reader thread end the process here; the others return.
void endProcess();

}  // namespace quandrel
