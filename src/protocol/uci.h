// The UCI protocol: chosen when the first line the engine reads is "uci".
#pragma once

namespace quandrel {

// True when the line is the word "uci" (and nothing but white space after it).
bool isUciLine(const char* line);

// Answers the "uci" line already read, then reads and carries out UCI commands until quit.
int uciLoop();

}  // namespace quandrel
