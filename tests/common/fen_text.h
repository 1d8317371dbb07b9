// FEN text of the current position, for the unit tests and the fuzz harnesses.
#pragma once

#include <string>

#include "board/fen.h"
#include "move_lists.h"

namespace quandrel::testutil {

// The FEN of the current position with the given side to move (the search's moves leave the
// position's own side to move as it was).
inline std::string fenOf(int side) {
  Position pos = game.position;
  pos.sideToMove = side;
  return quandrel::fenOf(pos);
}

}  // namespace quandrel::testutil
