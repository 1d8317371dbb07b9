// Line input from the front end, shared by both protocols: the readiness test, line reading
// and the reader thread of the builds that read input on one.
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
// Starts the input reader thread of the builds that read input on one.
void startInputReader();
// Tells the reader thread to end (on quit).
void stopInputReader();
// On quit: the builds with a reader thread end the process here; the others return.
void endProcess();

}  // namespace quandrel
