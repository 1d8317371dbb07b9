#include "engine/book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/textutil.h"
#include "engine/game.h"
#include "engine/polyglot.h"

namespace quandrel {

namespace {
// The engine's name as a tag value begins with it; the Windows build compares all eight letters.
constexpr const char* kNameTag = kWindows ? "\"Quandrel" : "\"Quandre";

// Which side the engine played in the game whose tag line this is (owner unchanged when the
// line names no such side).
void readTags(const char* line, int& owner) {
  const char* p = line;
  Word tag, value;
  if (!nextWord(p, tag) || !nextWord(p, value)) return;
  if (std::strncmp(value.text, kNameTag, std::strlen(kNameTag)) != 0) return;
  bool black = std::strncmp(tag.text, "[Black", 6) == 0;
  if constexpr (kWindows) black = !black;
  owner = black ? 1 : 0;
}
}  // namespace

void Game::readMovetext(const char* line, int g) {
  Move* moves = book.moves[g];
  setUp(sfen);
  for (int i = 0; i < kBookPlies; i++) moves[i] = kNoMove;
  const char* p = line;
  for (int ply = 0; ply < kBookPlies; ply += 2) {
    Word w1, w2;
    if (!nextWord(p, w1)) break;
    if (w1.text[0] < '1' || w1.text[0] > '9') break;
    char* dot = std::strchr(w1.text, '.');
    if (!dot || !dot[1] || dot[1] == '.') break;
    char* white = dot + 1;
    if (char* end = std::strchr(white, '.')) *end = 0;
    Move m = playMoveText(white, WHITE);
    moves[ply] = m;
    if (!m) break;
    bool more = nextWord(p, w2);
    if (!more || w2.text[0] == '*') break;
    m = playMoveText(w2.text, BLACK);
    moves[ply + 1] = m;
    if (!m) break;
  }
  if (moves[0] && book.owner[g] != 2)
    book.count[book.owner[g]]++;
  else
    book.owner[g] = 2;
}

namespace {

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

const char* bookFile() {
  if (namedBook[0]) return namedBook;
  if (readable(kBookFile)) return kBookFile;
  if (!installedBooksKnown) findInstalledBooks();
  for (const char* path : installedBooks)
    if (path[0] && readable(path)) return path;
  return kBookFile;
}

void Game::reportBookProblem() {
  if (book.reportedName == book.polyglotName) return;
  book.reportedName = book.polyglotName;
  book.pendingProblem = "book " + book.polyglotName + " " + book.polyglot.problem() + "; the engine plays without it";
  if (book.report) {
    book.report(book.pendingProblem.c_str());
    book.pendingProblem.clear();
  }
}

// Reads the Polyglot book for the next game: once for each game, so not again when the last
// read of the same file is still unused (no game has looked a move up in it since).
void Game::readPolyglot(const char* filename) {
  if (book.polyglotFresh && book.polyglotName == filename) return;
  book.polyglotName = filename;
  book.polyglotFresh = book.polyglot.read(filename);
  if (!book.polyglotFresh && book.polyglot.problem() != "cannot be read") reportBookProblem();
}

void Game::setBookReporter(void (*report)(const char* text)) {
  book.report = report;
  if (report && !book.pendingProblem.empty()) {
    report(book.pendingProblem.c_str());
    book.pendingProblem.clear();
  }
}

void Game::readPolyglotForGame() {
  if (!book.polyglotActive) return;
  readPolyglot(book.polyglotName.c_str());
  book.open = !book.polyglot.empty();
}

bool Game::readBook(const char* filename) {
  book.count[0] = book.count[1] = 0;
  for (int& f : book.owner) f = 2;
  book.polyglotActive = isPolyglotFileName(filename);
  if (book.polyglotActive) {
    readPolyglot(filename);
    setUp(sfen);
    std::memcpy(book.loadedOwner, book.owner, sizeof book.owner);
    std::memcpy(book.loadedCount, book.count, sizeof book.count);
    book.open = !book.polyglot.empty();
    engineSide = 1;
    clock.maxDepth = 32;
    return book.polyglot.problem() != "cannot be read";
  }
  book.polyglot.drop();
  book.polyglotFresh = false;
  std::FILE* f = std::fopen(filename, "r");
  bool opened = f != nullptr;
  if (f) {
    std::string line;
    int g = 0;
    while (g < kBookGames && readBookLine(f, line)) {
      if (line.empty()) continue;
      if (line[0] == '[')
        readTags(line.c_str(), book.owner[g]);
      else if (line[0] == '1')
        readMovetext(line.c_str(), g++);
    }
    // Tags of a game whose movetext never came (a truncated file) name no game: the book
    // neither counts it nor lets it take part in the elimination.
    if (g < kBookGames) book.owner[g] = 2;
    std::fclose(f);
  }
  setUp(sfen);
  std::memcpy(book.loadedOwner, book.owner, sizeof book.owner);
  std::memcpy(book.loadedCount, book.count, sizeof book.count);
  book.open = book.count[0] > 0 || book.count[1] > 0;
  engineSide = 1;
  clock.maxDepth = 32;
  return opened;
}

void Game::rewindBook() {
  if (book.polyglotActive) {
    book.open = !book.polyglot.empty();
    return;
  }
  std::memcpy(book.owner, book.loadedOwner, sizeof book.owner);
  std::memcpy(book.count, book.loadedCount, sizeof book.count);
  book.open = book.count[0] > 0 || book.count[1] > 0;
}

void Game::bookEliminate(Move m) {
  if (book.polyglotActive) return;  // its moves are found by the position
  int n = position.gamePly;
  for (int g = 0; g < kBookGames; g++) {
    if (book.owner[g] > 1) continue;
    if (n < 1 || n >= kBookPlies || book.moves[g][n - 1] != m || !book.moves[g][n]) {
      book.count[book.owner[g]]--;
      book.owner[g] = 2;
    }
  }
}

Move Game::bookChoice(unsigned seed) {
  if (book.polyglotActive) {
    bool damaged = false;
    book.polyglotFresh = false;
    Move m = book.polyglot.choose(position, seed, damaged);
    if (damaged) {
      reportBookProblem();
      book.polyglot.drop();
    }
    if (!m) book.open = 0;
    return m;
  }
  int side = position.sideToMove, n = position.gamePly;
  if (book.count[side] <= 0 || n >= kBookPlies) {
    book.open = 0;
    return kNoMove;
  }
  std::srand(seed);
  int r = std::rand() % book.count[side];
  for (int g = 0; g < kBookGames; g++) {
    if (book.owner[g] != side) continue;
    if (r-- == 0) {
      Move m = book.moves[g][n];
      if (isLegalRootMove(m, side)) return m;
      break;
    }
  }
  book.open = 0;
  return kNoMove;
}

}  // namespace quandrel
