// Line input from the front end, shared by both protocols: the readiness test, line reading
// and the reader thread of the builds that read input on one.
#pragma once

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
// Starts the input reader thread of the builds that read input on one.
void startInputReader();
// Tells the reader thread to end (on quit).
void stopInputReader();
// On quit: the builds with a reader thread end the process here; the others return.
void endProcess();

}  // namespace quandrel
