// The opening book: games the engine itself played, read from a PGN file at every new game,
// or a book in the Polyglot format (engine/polyglot.h).
#pragma once

#include <string>

#include "board/types.h"
#include "engine/polyglot.h"

namespace quandrel {

inline constexpr int kBookGames = 1024;
inline constexpr int kBookPlies = 32;
inline constexpr const char* kBookFile = "quabook.pgn";

// The games of the book file (a game's moves from the start position, at most kBookPlies) and
// which of them the game still follows.
struct Book {
  Move moves[kBookGames][kBookPlies];
  int owner[kBookGames];  // the side the engine played in the game; 2 for a game out of use
  int count[2];           // the games in use with the engine as white and as black
  int open = 0;           // whether the game is still played from the book
  // The games as the last read left them, for rewindBook.
  int loadedOwner[kBookGames];
  int loadedCount[2];
  // A book in the Polyglot format, when the book file is one; its problem is told once for
  // each file name, through report (when set; a problem found before it is set waits).
  PolyglotBook polyglot;
  bool polyglotActive = false;
  bool polyglotFresh = false;  // read, and no game has looked a move up in it since
  std::string polyglotName;
  std::string reportedName;
  std::string pendingProblem;
  void (*report)(const char* text) = nullptr;
};

// The book file to read now: the one named on the command line, else quabook.pgn in the
// working directory, else in the program's folder or in the data folder of the program
// installed beside it (../share/quandrel, ../share/games/quandrel); when there is none,
// the working directory's name again (so the engine plays without a book).
const char* bookFile();
// Names the file for every later bookFile(); false when it cannot be read.
bool setBookFile(const char* filename);

}  // namespace quandrel
