// Training positions for the strong search's network: self-play of the strong search at a
// fixed node budget, each kept position written as one PackedPosition with its search score
// and the game's result. The file is a plain array of records (no header), so that a stopped
// run resumes by appending and the trainer reads it as one array.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"

namespace quandrel {

// One training position, 32 bytes little-endian: the occupied squares, then one nibble per
// occupied square in rising square order (low nibble first) holding the piece type (board/
// types.h codes) with the colour in bit 3, the search score for White, the result for White
// (0 loss, 1 draw, 2 win), the side to move and the game's index (for resuming).
struct PackedPosition {
  std::uint64_t occupied;
  std::uint8_t pieces[16];
  std::int16_t score;
  std::uint8_t result;
  std::uint8_t sideToMove;
  std::uint32_t game;
};
static_assert(sizeof(PackedPosition) == 32, "the trainer reads records of 32 bytes");

PackedPosition packPosition(const Position& pos, int whiteScore, int whiteResult, std::uint32_t game);

struct DatagenOptions {
  std::string out;         // the file the records are appended to
  int games = 1000;        // the game indices 0..games-1 are played (those in the file already not again)
  int nodes = 6000;        // per move
  int threads = 2;         // games played at once
  int randomPlies = 8;     // random moves after the opening: this many, or one or two more
  std::uint64_t seed = 1;  // the random moves of a game come from seed and its index
  int maxScore = 2000;     // positions scored beyond this (near mate, or decided) are not kept
};

// Plays the games and appends their positions to options.out. progress, when given, is called
// every few seconds with a line to show. Returns false when the file cannot be read or written.
bool generateData(const std::vector<std::string>& openings, const DatagenOptions& options,
                  void (*progress)(const char* line) = nullptr);

}  // namespace quandrel
