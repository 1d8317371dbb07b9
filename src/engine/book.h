// The opening book: games the engine itself played, read from a PGN file at every new game,
// or a book in the Polyglot format (engine/polyglot.h).
#pragma once

#include <cstddef>
#include <string>

#include "board/types.h"
#include "engine/polyglot.h"

namespace quandrel {

inline constexpr int kBookGames = 1024;
inline constexpr int kBookPlies = 32;
inline constexpr const char* kBookFile = "quabook.pgn";

inline constexpr std::size_t kBookPathSize = 4096;

// A book file found unfit, as it was then: no later game reads it until it changes.
struct RefusedBook {
  char name[kBookPathSize] = {};
  FileStamp stamp;
};
// The unfit files remembered at once (the oldest is forgotten first): enough for a user
// trying a few files in turn.
inline constexpr int kRefusedBooks = 4;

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
  // A book in the Polyglot format, when the book file is one, opened at every new game.
  PolyglotBook polyglot;
  bool polyglotActive = false;
  std::string polyglotName;
  // What is wrong with a book file is told once for each file as it is, through report (when
  // set; a problem found before it is set waits in message), and the file is not read again
  // until it changes.
  RefusedBook refused[kRefusedBooks];
  int nextRefused = 0;
  char message[kBookPathSize + 128] = {};
  bool messageWaiting = false;
  void (*report)(const char* text) = nullptr;
  char namedFile[kBookPathSize] = {};  // the file the command line or an option named, or empty

  // The book file to read now: the one named on the command line or by an option, else
  // quabook.pgn in the working directory, else in the program's folder or in the data folder
  // of the program installed beside it (../share/quandrel, ../share/games/quandrel); when
  // there is none, the working directory's name again (so the engine plays without a book).
  const char* file() const;
  // Names the file for every later file: nullptr, or what keeps it from being named (it
  // cannot be read, or is no regular file) and the name stays as it was.
  const char* nameFile(const char* filename);
  // Whether the file, as it is now, was found unfit before.
  bool isRefused(const char* filename, const FileStamp& stamp) const;
  // Tells what is wrong with the file and remembers it as it is (nothing for a file refused
  // before as it is now). Allocates nothing.
  void refuse(const char* filename, const FileStamp& stamp, const char* problem);
};

}  // namespace quandrel
