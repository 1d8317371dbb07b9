// Self-play for the tuner's positions: games of the strong search against itself at a fixed
// number of nodes per move, from a set of openings with a few random moves after them, each
// game on one of several threads with a search of its own. The quiet positions of each game
// (not in check, quiescence finds nothing better than the static score, no mate in sight) are
// kept with the game's result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quandrel {

struct SelfPlayOptions {
  int games = 100;
  int nodes = 5000;        // per move
  int threads = 2;         // games played at once
  int randomPlies = 6;     // random moves after the opening
  int skipPlies = 8;       // plies of each game, after the random ones, whose positions are not kept
  std::uint64_t seed = 1;  // the random moves of game g come from seed and g
};

// Plays the games from the openings (FENs; the start position when none) and returns the lines
// "FEN | result" (1, 0.5 or 0 for White) of their quiet positions, game by game in order.
// progress, when given, is called after each game with the games finished so far.
std::vector<std::string> selfPlay(const std::vector<std::string>& openings, const SelfPlayOptions& options,
                                  void (*progress)(int finished, int total) = nullptr);

}  // namespace quandrel
