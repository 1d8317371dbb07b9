// Drives a protocol command stream through the engine in-process: the input bytes become
// standard input (a pipe), the session runs step by step with its searches kept short, and
// the invariants are checked after every step. One protocol is one StreamProtocol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/game.h"

namespace quandrel::fuzz {

// A protocol session as the harness drives it.
class StreamSession {
 public:
  virtual ~StreamSession() = default;
  // Thinks or carries out one input line; false once the session has ended.
  virtual bool step() = 0;
};

struct StreamProtocol {
  const char* name;
  // A new session on the game, which is set up as the program's start leaves it; nullptr
  // when the input is no session of this protocol (UCI reads its first line here, as the
  // program does to choose the protocol).
  std::unique_ptr<StreamSession> (*start)(Game& game);
  // Drops from the stream the lines that show a known fault being mended elsewhere, so that
  // fuzzing goes on past it (nullptr: none; strict mode keeps every line).
  std::size_t (*screen)(char* text, std::size_t size);
};

// Searches of a fuzzed session go no deeper than this.
inline constexpr int kStreamDepth = 2;

void initStreamHarness();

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
