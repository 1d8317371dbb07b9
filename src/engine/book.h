// The opening book: games the engine itself played, read from a PGN file at every new game,
// or a book in the Polyglot format (engine/polyglot.h).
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
// The file named on the command line or by an option, else quabook.pgn.
const char* bookFileName();
// Names the file for every later bookFile(); false when it cannot be read.
bool setBookFile(const char* filename);

// Where a problem of a Polyglot book is told (once for each file): a problem found before
// is told at once.
void setBookReporter(void (*report)(const char* text));
// Reads a Polyglot book file again for a new game (nothing for a PGN book, which rewindBook
// opens as it was read).
void readPolyglotForGame();

// Reads the book (a Polyglot book when the name ends in .bin) and starts a new game (start position, engine plays
// black, depth 32); false when the file cannot be opened (the game starts without a book).
bool _readbook(const char* filename);
// Opens the book as the last read left it, for a game from the start position.
void rewindBook();
// Drops the games that no longer follow the game after the move m.
void bookEliminate(Move m);
// The book move for the side to move drawn with the given seed, or 0 (and the book is
// closed for this game) when no game for that side is left.
Move bookChoice(unsigned seed);

}  // namespace quandrel
