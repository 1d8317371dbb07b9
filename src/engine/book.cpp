#include "engine/book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/textutil.h"
#include "engine/control.h"
#include "engine/game.h"
#include "engine/polyglot.h"

namespace quandrel {

Move bkmove[kBookGames][kBookPlies];
int bkflag[kBookGames];
int bkcount[2];

namespace {
// The games as the last read left them, for rewindBook.
int loadedFlag[kBookGames];
int loadedCount[2];

// A book in the Polyglot format, when the book file is one; its problem is told once for
// each file name.
PolyglotBook polyglot;
bool polyglotActive = false;
std::string polyglotName;
std::string reportedName;
std::string pendingProblem;
void (*bookReporter)(const char* text) = nullptr;

void reportProblem() {
  if (reportedName == polyglotName) return;
  reportedName = polyglotName;
  pendingProblem = "book " + polyglotName + " " + polyglot.problem() + "; the engine plays without it";
  if (bookReporter) {
    bookReporter(pendingProblem.c_str());
    pendingProblem.clear();
  }
}

// Reads the Polyglot book anew for a game.
void readPolyglot() {
  if (!polyglot.read(polyglotName.c_str()) && std::strcmp(polyglot.problem().c_str(), "cannot be read") != 0)
    reportProblem();
}
}  // namespace

void setBookReporter(void (*report)(const char* text)) {
  bookReporter = report;
  if (report && !pendingProblem.empty()) {
    report(pendingProblem.c_str());
    pendingProblem.clear();
  }
}

void readPolyglotForGame() {
  if (!polyglotActive) return;
  readPolyglot();
  book = !polyglot.empty();
}

namespace {
// The engine's name as a tag value begins with it; the Windows build compares all eight letters.
constexpr const char* kNameTag = kWindows ? "\"Quandrel" : "\"Quandre";

// Plays one book move word for the given colour; returns the move or 0.
Move playWord(char* word, int side) { return playMoveText(word, side); }

void readTags(const char* line, int g) {
  const char* p = line;
  Word tag, value;
  if (!nextWord(p, tag) || !nextWord(p, value)) return;
  if (std::strncmp(value.text, kNameTag, std::strlen(kNameTag)) != 0) return;
  bool black = std::strncmp(tag.text, "[Black", 6) == 0;
  if constexpr (kWindows) black = !black;
  bkflag[g] = black ? 1 : 0;
}

void readMovetext(const char* line, int g) {
  _parse_fen(sfen);
  for (int i = 0; i < kBookPlies; i++) bkmove[g][i] = kNoMove;
  const char* p = line;
  for (int ply = 0; ply < kBookPlies; ply += 2) {
    Word w1, w2;
    if (!nextWord(p, w1)) break;
    if (w1.text[0] < '1' || w1.text[0] > '9') break;
    char* dot = std::strchr(w1.text, '.');
    if (!dot || !dot[1] || dot[1] == '.') break;
    char* white = dot + 1;
    if (char* end = std::strchr(white, '.')) *end = 0;
    Move m = playWord(white, WHITE);
    bkmove[g][ply] = m;
    if (!m) break;
    bool more = nextWord(p, w2);
    if (!more || w2.text[0] == '*') break;
    m = playWord(w2.text, BLACK);
    bkmove[g][ply + 1] = m;
    if (!m) break;
  }
  if (bkmove[g][0] && bkflag[g] != 2)
    bkcount[bkflag[g]]++;
  else
    bkflag[g] = 2;
}

// Reads the next line of at most 254 characters (the Linux builds) or the whole line
// (the Windows build) into line; false at the end of the file.
bool readBookLine(std::FILE* f, std::string& line) {
  line.clear();
  if constexpr (kWindows) {
    int ch;
    while ((ch = std::fgetc(f)) != EOF && ch != '\n')
      if (ch != '\r') line.push_back(static_cast<char>(ch));
    return ch != EOF || !line.empty();
  } else {
    char buf[256];
    if (!std::fgets(buf, 255, f)) return false;
    line.assign(buf);
    return true;
  }
}
}  // namespace

namespace {
// Folders the book is looked for in after the working directory, relative to the program's.
constexpr const char* kBookFolders[] = {"", "../share/quandrel/", "../share/games/quandrel/"};
constexpr int kBookFolderCount = sizeof kBookFolders / sizeof kBookFolders[0];
constexpr std::size_t kPathSize = 4096;

char namedBook[kPathSize];
char installedBooks[kBookFolderCount][kPathSize];
bool installedBooksKnown = false;

bool readable(const char* filename) {
  std::FILE* f = std::fopen(filename, "r");
  if (f) std::fclose(f);
  return f != nullptr;
}

// The book paths beside the program, worked out once (an empty path where they do not fit).
void findInstalledBooks() {
  installedBooksKnown = true;
  char exe[kPathSize];
  if (!executablePath(exe, sizeof exe)) return;
  char* slash = std::strrchr(exe, '/');
  if (kWindows) {
    char* backslash = std::strrchr(exe, '\\');
    if (!slash || (backslash && backslash > slash)) slash = backslash;
  }
  if (!slash) return;
  slash[1] = 0;
  for (int i = 0; i < kBookFolderCount; i++) {
    int n = std::snprintf(installedBooks[i], kPathSize, "%s%s%s", exe, kBookFolders[i], kBookFile);
    if (n < 0 || static_cast<std::size_t>(n) >= kPathSize) installedBooks[i][0] = 0;
  }
}
}  // namespace

bool setBookFile(const char* filename) {
  if (std::strlen(filename) >= kPathSize || !readable(filename)) return false;
  std::strcpy(namedBook, filename);
  return true;
}

const char* bookFileName() { return namedBook[0] ? namedBook : kBookFile; }

const char* bookFile() {
  if (namedBook[0]) return namedBook;
  if (readable(kBookFile)) return kBookFile;
  if (!installedBooksKnown) findInstalledBooks();
  for (const char* path : installedBooks)
    if (path[0] && readable(path)) return path;
  return kBookFile;
}

bool _readbook(const char* filename) {
  bkcount[0] = bkcount[1] = 0;
  for (int& f : bkflag) f = 2;
  polyglotActive = isPolyglotFileName(filename);
  if (polyglotActive) {
    polyglotName = filename;
    readPolyglot();
    _parse_fen(sfen);
    std::memcpy(loadedFlag, bkflag, sizeof bkflag);
    std::memcpy(loadedCount, bkcount, sizeof bkcount);
    book = !polyglot.empty();
    engineSide = 1;
    maxDepth = 32;
    return polyglot.problem() != "cannot be read";
  }
  polyglot.drop();
  std::FILE* f = std::fopen(filename, "r");
  bool opened = f != nullptr;
  if (f) {
    std::string line;
    int g = 0;
    while (g < kBookGames && readBookLine(f, line)) {
      if (line.empty()) continue;
      if (line[0] == '[')
        readTags(line.c_str(), g);
      else if (line[0] == '1')
        readMovetext(line.c_str(), g++);
    }
    // Tags of a game whose movetext never came (a truncated file) name no game: the book
    // neither counts it nor lets it take part in the elimination.
    if (g < kBookGames) bkflag[g] = 2;
    std::fclose(f);
  }
  _parse_fen(sfen);
  std::memcpy(loadedFlag, bkflag, sizeof bkflag);
  std::memcpy(loadedCount, bkcount, sizeof bkcount);
  book = bkcount[0] > 0 || bkcount[1] > 0;
  engineSide = 1;
  maxDepth = 32;
  return opened;
}

void rewindBook() {
  if (polyglotActive) {
    book = !polyglot.empty();
    return;
  }
  std::memcpy(bkflag, loadedFlag, sizeof bkflag);
  std::memcpy(bkcount, loadedCount, sizeof bkcount);
  book = bkcount[0] > 0 || bkcount[1] > 0;
}

void bookEliminate(Move m) {
  if (polyglotActive) return;  // its moves are found by the position
  int n = game.gamePly;
  for (int g = 0; g < kBookGames; g++) {
    if (bkflag[g] > 1) continue;
    if (n < 1 || n >= kBookPlies || bkmove[g][n - 1] != m || !bkmove[g][n]) {
      bkcount[bkflag[g]]--;
      bkflag[g] = 2;
    }
  }
}

Move bookChoice(unsigned seed) {
  if (polyglotActive) {
    bool damaged = false;
    Move m = polyglot.choose(game, seed, damaged);
    if (damaged) {
      reportProblem();
      polyglot.drop();
    }
    if (!m) book = 0;
    return m;
  }
  int side = game.sideToMove, n = game.gamePly;
  if (bkcount[side] <= 0 || n >= kBookPlies) {
    book = 0;
    return kNoMove;
  }
  std::srand(seed);
  int r = std::rand() % bkcount[side];
  for (int g = 0; g < kBookGames; g++) {
    if (bkflag[g] != side) continue;
    if (r-- == 0) {
      Move m = bkmove[g][n];
      MoveList legal;
      game.generateMoves(game.checkersOf(side), side, legal);
      if (legal.contains(m)) return m;
      break;
    }
  }
  book = 0;
  return kNoMove;
}

}  // namespace quandrel
