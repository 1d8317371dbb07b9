// The xboard command stream, run through the engine's main loop in-process.
#include "protocol/cmdline.h"
#include "protocol/xboard.h"
#include "stream_session.h"

using namespace quandrel;

namespace {
class Xboard : public fuzz::StreamSession {
 public:
  explicit Xboard(Game& game) : session_(game, LaunchOptions()) {}
  bool step() override { return session_.step(); }

 private:
  XboardSession session_;
};

std::unique_ptr<fuzz::StreamSession> startXboard(Game& game) { return std::make_unique<Xboard>(game); }

const fuzz::StreamProtocol kXboard = {"xboard", startXboard, nullptr};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initStreamHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::runStream(data, size, kXboard);
  return 0;
}
