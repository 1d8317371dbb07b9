// Move lists for the tests that generate moves on the game's position, one per ply as a search
// worker has them.
#pragma once

#include <ostream>

#include "board/position.h"
#include "shared_game.h"

namespace quandrel {
// A move in test messages: its word.
inline std::ostream& operator<<(std::ostream& os, Move m) { return os << m.bits(); }
}  // namespace quandrel

namespace quandrel::testutil {

inline MoveList& plyList(int ply) {
  static MoveList lists[kMaxPly];
  return lists[ply];
}

}  // namespace quandrel::testutil
