// The strong search's network read from a file (EvalFile, Eval File, --eval-file).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/game.h"

namespace quandrel {

bool Game::loadNetwork(const char* path, const char*& why) {
  if (!path || !*path) path = kDefaultNetworkName;
  if (!std::strcmp(path, kBuiltInNetworkName) || !std::strcmp(path, kNoNetworkName)) {
    bool none = !std::strcmp(path, kNoNetworkName);
    threads.setNetwork(none ? nullptr : &nnue::defaultNetwork());
    networkFile_ = path;
    return true;
  }
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    why = "it is a directory";
    return false;
  }
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    why = "it cannot be read";
    return false;
  }
  // One byte more than a network, so that a longer file is told from one.
  std::vector<unsigned char> bytes(nnue::kFileSize + 1);
  std::size_t size = std::fread(bytes.data(), 1, bytes.size(), f);
  bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) {
    why = "it cannot be read";
    return false;
  }
  auto net = std::make_unique<nnue::Network>();
  if (!nnue::parseNetwork(bytes.data(), size, *net, why)) return false;
  threads.setNetwork(net.get());
  loadedNetworks_.push_back(std::move(net));
  networkFile_ = path;
  return true;
}

}  // namespace quandrel
