// FEN set-up: an accepted text gives a position that keeps every invariant; a refused one
// leaves the position as it was. With QUANDREL_FUZZ_SOUND_FENS=FILE the FEN of every sound
// accepted position is appended to FILE (the perft comparison with Stockfish reads it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/position.h"
#include "invariants.h"
#include "shared_game.h"

using namespace quandrel;

namespace {
constexpr std::size_t kMaxText = 1024;
std::FILE* soundFens = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initHarness();
  if (const char* path = std::getenv("QUANDREL_FUZZ_SOUND_FENS")) soundFens = std::fopen(path, "a");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char text[kMaxText + 1];
  std::size_t n = size < kMaxText ? size : kMaxText;
  std::memcpy(text, data, n);
  text[n] = 0;
  if (!game.setUp(sfen)) fuzz::fail("set-up", "start position", "refused");
  fuzz::PositionSnapshot before = fuzz::PositionSnapshot::take();
  if (game.setUp(text)) {
    if (fuzz::checkAcceptedPosition("accepted FEN") && soundFens) {
      std::fprintf(soundFens, "%s\n", fenOf(game.position).c_str());
      std::fflush(soundFens);
    }
  } else if (!(before == fuzz::PositionSnapshot::take()))
    fuzz::fail("refused FEN", "set-up", "the position changed");
  return 0;
}
