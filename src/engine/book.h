// The opening book: games the engine itself played, read from a PGN file at every new game.
#pragma once

#include "board/types.h"

namespace quandrel {

inline constexpr int kBookGames = 1024;
inline constexpr int kBookPlies = 32;
inline constexpr const char* kBookFile = "quabook.pgn";

extern Move bkmove[kBookGames][kBookPlies];
extern int bkflag[kBookGames];
extern int bkcount[2];

// The book file to read now: the one named on the command line, else quabook.pgn in the
// working directory, else in the program's folder or in the data folder of the program
// installed beside it (../share/quandrel, ../share/games/quandrel); when there is none,
// the working directory's name again (so the engine plays without a book).
const char* bookFile();
// Names the file for every later bookFile(); false when it cannot be read.
bool setBookFile(const char* filename);

// Reads the book and starts a new game (start position, engine plays black, depth 32);
// false when the file cannot be opened (the game starts without a book).
bool _readbook(const char* filename);
// Drops the games that no longer follow the game after the move m.
void bookEliminate(Move m);
// The book move for the side to move drawn with the given seed, or 0 (and the book is
// closed for this game) when no game for that side is left.
Move bookChoice(unsigned seed);

}  // namespace quandrel
