// Move-path enumeration for testing the move generator.
#pragma once

#include <cstdint>

namespace quandrel {

// Counts the leaf positions depth plies below the current position (side to move: side).
// Leaves are counted from the move list without being made.
std::uint64_t perft(int depth, int side, int ply = 0);

}  // namespace quandrel
