// Drives a protocol command stream through the engine in-process: the input bytes become
// standard input (a pipe), the session runs step by step with its searches kept short, and
// the invariants are checked after every step. One protocol is one StreamProtocol.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quandrel::fuzz {

struct StreamProtocol {
  const char* name;
  // Sets the session up as the program does at its start, once its tables are built.
  void (*start)();
  // Thinks or carries out one input line; false once the session has ended.
  bool (*step)(int& state);
  int initialState;
};

// Searches of a fuzzed session go no deeper than this.
inline constexpr int kStreamDepth = 2;

void initStreamHarness();
void runStream(const std::uint8_t* data, std::size_t size, const StreamProtocol& protocol);

}  // namespace quandrel::fuzz
