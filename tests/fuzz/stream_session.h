// Drives a protocol command stream through the engine in-process: the input bytes become
// standard input (a pipe), the session runs step by step with its searches kept short, and
// the invariants are checked after every step. One protocol is one StreamProtocol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quandrel::fuzz {

struct StreamProtocol {
  const char* name;
  // Sets the session up as the program does at its start, once its tables are built; false
  // when the input is no session of this protocol (UCI reads its first line here, as the
  // program does to choose the protocol).
  bool (*start)();
  // Thinks or carries out one input line; false once the session has ended.
  bool (*step)(int& state);
  int initialState;
  // Drops from the stream the lines that show a known fault being mended elsewhere, so that
  // fuzzing goes on past it (nullptr: none; strict mode keeps every line).
  std::size_t (*screen)(char* text, std::size_t size);
};

// Searches of a fuzzed session go no deeper than this.
inline constexpr int kStreamDepth = 2;

void initStreamHarness();
// Opens the session as the program does when started without arguments.
void openDefaultSession();

// Keeps only the lines of text for which keep(line, length) holds; returns the new size.
template <typename Keep>
std::size_t keepLines(char* text, std::size_t size, Keep keep) {
  std::size_t out = 0;
  for (std::size_t start = 0; start < size;) {
    std::size_t end = start;
    while (end < size && text[end] != '\n') end++;
    if (end < size) end++;
    if (keep(text + start, end - start)) {
      std::memmove(text + out, text + start, end - start);
      out += end - start;
    }
    start = end;
  }
  return out;
}
void runStream(const std::uint8_t* data, std::size_t size, const StreamProtocol& protocol);

}  // namespace quandrel::fuzz
