// The xboard command stream, run through the engine's main loop in-process.
#include "engine/game.h"
#include "protocol/xboard.h"
#include "stream_session.h"

using namespace quandrel;

namespace {
bool startXboard() {
  fuzz::openDefaultSession();
  return true;
}

const fuzz::StreamProtocol kXboard = {"xboard", startXboard, xboardStep, RESULT_NONE, nullptr};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initStreamHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::runStream(data, size, kXboard);
  return 0;
}
