// The UCI protocol: chosen when the first line the engine reads is "uci".
#pragma once

namespace quandrel {

// True when the line is the word "uci" (and nothing but white space after it).
bool isUciLine(const char* line);

// Answers the "uci" line already read, then reads and carries out UCI commands until quit.
int uciLoop();

// The state of a UCI session before its first step.
inline constexpr int kUciSessionStart = 0;
// One step of the UCI loop (state starts as kUciSessionStart): the first step starts the
// session afresh and answers the "uci" line already read, every later one carries out one
// command line (a go searches and answers it); false after quit.
bool uciStep(int& state);

}  // namespace quandrel
