// Self-play for the tuner's positions: games of the strong search against itself at a fixed
// number of nodes per move, from a set of openings with a few random moves after them, each
// game on one of several threads with a search of its own. The quiet positions of each game
// (not in check, quiescence finds nothing better than the static score, no mate in sight) are
// kept with the game's result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"

namespace quandrel {

class ThreadPool;
struct SearchOutcome;

// One self-play game: its search budget, its opening's random moves and the adjudication.
struct SelfPlayGame {
  int nodes = 5000;         // per move
  int randomPlies = 6;      // random moves after the opening
  int skipPlies = 8;        // plies after the random ones whose positions the visitor is not shown
  int maxOpeningScore = 0;  // the game is given up when the first search scores beyond this (0: never)
  int drawScore = 0;        // drawn once the score stays within this
  int drawPlies = 0;        // for this many plies in a row (0: never)
  int drawFromPly = 0;      // from this ply of the game on
  std::uint64_t seed = 1;   // the random moves come from seed and index
  std::uint64_t index = 0;
};

// Shown each searched position of a game (after the skipped plies) with its search's outcome.
struct GameVisitor {
  virtual void visit(ThreadPool& pool, const Position& pos, Bitboard checkers, const SearchOutcome& outcome) = 0;
  virtual ~GameVisitor() = default;
};

// Plays one game of the strong search (pool's mode) against itself from the opening (a FEN)
// and returns its result for White (1, 0.5 or 0), or -1 when the game was given up (a bad
// opening, no move after it, or an opening out of balance).
double playSelfPlayGame(ThreadPool& pool, const std::string& opening, const SelfPlayGame& game, GameVisitor& visitor);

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
