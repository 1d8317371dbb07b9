// The clock, the input test and line input, in the search and in the main loop.
#pragma once

#include <cstdint>

namespace quandrel {

// Characters of a line that are acted on; the rest of a longer line is dropped.
inline constexpr int kLineChars = 254;

// A line read during a search that the main loop must handle next; empty when irbuf[0] is 0.
extern char irbuf[256];

std::int64_t currentTimeMs();
// 1 when a line can be read without waiting, else 0.
int bioskey();
// Reads the next line (at most kLineChars characters and the line end) into buf; the end of
// input reads as "quit".
void readLine(char* buf);
int readAndDispatch(int side);
// Handles a line that arrived during a search: 1 stops the search, 0 lets it go on.
int inputPondering();
// Starts the input reader thread of the builds that read input on one.
void startInputReader();
// Tells the reader thread to end (on quit).
void stopInputReader();

}  // namespace quandrel
