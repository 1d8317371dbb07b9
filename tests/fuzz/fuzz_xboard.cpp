// The xboard command stream, run through the engine's main loop in-process.
#include <cstring>

#include "protocol/control.h"
#include "protocol/engine.h"
#include "stream_session.h"

using namespace quandrel;

namespace {
void startXboard() {
  char name[] = "quandrel";
  char* argv[] = {name, nullptr};
  openSession(1, argv);
}

bool startsWith(const char* line, std::size_t n, const char* word) {
  std::size_t w = std::strlen(word);
  return n >= w && std::memcmp(line, word, w) == 0;
}

// Known faults mended elsewhere: a moves-per-session count near the int range overflows the
// time budget; "new" in analysis mode draws new position keys under the current position.
std::size_t screenPendingFaults(char* text, std::size_t size) {
  bool analysing = false;
  return fuzz::keepLines(text, size, [&](const char* line, std::size_t n) {
    if (startsWith(line, n, "analyze")) analysing = true;
    if (startsWith(line, n, "exit")) analysing = false;
    if (startsWith(line, n, "new")) return !analysing;
    if (!startsWith(line, n, "level")) return true;
    int digits = 0;
    for (std::size_t i = 0; i < n; i++) {
      digits = line[i] >= '0' && line[i] <= '9' ? digits + 1 : 0;
      if (digits >= 10) return false;
    }
    return true;
  });
}

const fuzz::StreamProtocol kXboard = {"xboard", startXboard, sessionStep, RESULT_NONE, screenPendingFaults};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initStreamHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::runStream(data, size, kXboard);
  return 0;
}
