// The xboard command stream, run through the engine's main loop in-process.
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

const fuzz::StreamProtocol kXboard = {"xboard", startXboard, sessionStep, RESULT_NONE};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initStreamHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::runStream(data, size, kXboard);
  return 0;
}
