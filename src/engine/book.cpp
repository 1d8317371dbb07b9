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

// The book's text is read up to this many bytes: a book of 1024 games takes about a megabyte,
// and a larger file (a big database, a file of zeros) then holds up no new game.
constexpr std::size_t kBookTextBytes = 16 << 20;
// The length of a line piece in the Linux builds.
constexpr std::size_t kLinePiece = 254;

// The text of an open book file, up to kBookTextBytes, a character at a time.
class BookText {
 public:
  explicit BookText(std::FILE* f) : file_(f) {}
  int next() {
    if (at_ == end_) {
      std::size_t room = kBookTextBytes - read_ < sizeof buf_ ? kBookTextBytes - read_ : sizeof buf_;
      end_ = room ? std::fread(buf_, 1, room, file_) : 0;
      read_ += end_;
      at_ = 0;
      if (end_ == 0) return EOF;
    }
    return buf_[at_++];
  }

 private:
  std::FILE* file_;
  unsigned char buf_[4096];
  std::size_t at_ = 0, end_ = 0, read_ = 0;
};

// Reads the next line into line; false at the end of the text. The Linux builds read a
// piece of at most 254 characters with its line end, up to its first zero byte; the Windows
// build the whole line without its line end and carriage returns.
bool readBookLine(BookText& text, std::string& line) {
  line.clear();
  std::size_t n = 0;
  bool cut = false;
  int ch = EOF;
  while ((kWindows || n < kLinePiece) && (ch = text.next()) != EOF) {
    n++;
    if (kWindows) {
      if (ch == '\n') break;
      if (ch != '\r') line.push_back(static_cast<char>(ch));
      continue;
    }
    cut |= ch == 0;
    if (!cut) line.push_back(static_cast<char>(ch));
    if (ch == '\n') break;
  }
  return kWindows ? ch != EOF || !line.empty() : n > 0;
}
}  // namespace

namespace {
// Folders the book is looked for in after the working directory, relative to the program's.
constexpr const char* kBookFolders[] = {"", "../share/quandrel/", "../share/games/quandrel/"};
constexpr int kBookFolderCount = sizeof kBookFolders / sizeof kBookFolders[0];
constexpr std::size_t kPathSize = kBookPathSize;

// The book paths beside the program (an empty path where one does not fit).
struct InstalledBooks {
  char paths[kBookFolderCount][kPathSize] = {};
};

// What keeps the file from being read as a book now (kUnreadableBook, kIrregularBook), or
// nullptr.
const char* openingProblem(const char* filename) {
  FileStamp stamp;
  const char* problem;
  std::FILE* f = openBookFile(filename, false, stamp, problem);
  if (!f) return problem;
  std::fclose(f);
  return nullptr;
}

InstalledBooks findInstalledBooks() {
  InstalledBooks books;
  char exe[kPathSize];
  if (!executablePath(exe, sizeof exe)) return books;
  char* slash = std::strrchr(exe, '/');
  if (kWindows) {
    char* backslash = std::strrchr(exe, '\\');
    if (!slash || (backslash && backslash > slash)) slash = backslash;
  }
  if (!slash) return books;
  slash[1] = 0;
  for (int i = 0; i < kBookFolderCount; i++) {
    int n = std::snprintf(books.paths[i], kPathSize, "%s%s%s", exe, kBookFolders[i], kBookFile);
    if (n < 0 || static_cast<std::size_t>(n) >= kPathSize) books.paths[i][0] = 0;
  }
  return books;
}
}  // namespace

const char* Book::nameFile(const char* filename) {
  if (std::strlen(filename) >= kPathSize) return kUnreadableBook;
  if (const char* problem = openingProblem(filename)) return problem;
  std::strcpy(namedFile, filename);
  return nullptr;
}

const char* Book::file() const {
  if (namedFile[0]) return namedFile;
  if (!openingProblem(kBookFile)) return kBookFile;
  // Worked out once, when first needed: the program does not move.
  static const InstalledBooks installed = findInstalledBooks();
  for (const char* path : installed.paths)
    if (path[0] && !openingProblem(path)) return path;
  return kBookFile;
}

bool Book::isRefused(const char* filename, const FileStamp& stamp) const {
  for (const RefusedBook& r : refused)
    if (r.stamp == stamp && std::strcmp(r.name, filename) == 0) return true;
  return false;
}

void Book::refuse(const char* filename, const FileStamp& stamp, const char* problem) {
  if (isRefused(filename, stamp)) return;
  RefusedBook& r = refused[nextRefused];
  nextRefused = (nextRefused + 1) % kRefusedBooks;
  std::snprintf(r.name, sizeof r.name, "%s", filename);
  r.stamp = stamp;
  std::snprintf(message, sizeof message, "book %s %s; the engine plays without it", filename, problem);
  messageWaiting = report == nullptr;
  if (report) report(message);
}

void Game::setBookReporter(void (*report)(const char* text)) {
  book.report = report;
  if (report && book.messageWaiting) report(book.message);
  book.messageWaiting = false;
}

// Opens the Polyglot book for the next game; true when a regular file was opened (also one
// refused).
bool Game::readPolyglot(const char* filename) {
  book.polyglotName = filename;
  PolyglotBook& p = book.polyglot;
  if (!p.open(filename)) {
    if (p.problem() != kUnreadableBook) book.refuse(filename, p.stamp(), p.problem());
    return p.problem() != kUnreadableBook && p.problem() != kIrregularBook;
  }
  if (book.isRefused(filename, p.stamp())) p.close();  // found damaged in a game, unchanged since
  return true;
}

void Game::readPolyglotForGame() {
  if (!book.polyglotActive) return;
  std::string name = book.polyglotName;
  readPolyglot(name.c_str());
  book.open = !book.polyglot.empty();
}

// Reads the games of a PGN book; true when a regular file was opened (also one refused).
bool Game::readPgnBook(const char* filename) {
  FileStamp stamp;
  const char* problem;
  std::FILE* f = openBookFile(filename, false, stamp, problem);
  if (!f) {
    if (problem != kUnreadableBook) book.refuse(filename, stamp, problem);
    return false;
  }
  if (!book.isRefused(filename, stamp)) {
    BookText text(f);
    std::string line;
    int g = 0;
    while (g < kBookGames && readBookLine(text, line)) {
      if (line.empty()) continue;
      if (line[0] == '[')
        readTags(line.c_str(), book.owner[g]);
      else if (line[0] == '1')
        readMovetext(line.c_str(), g++);
    }
    // Tags of a game whose movetext never came (a truncated file) name no game: the book
    // neither counts it nor lets it take part in the elimination.
    if (g < kBookGames) book.owner[g] = 2;
    if (book.count[0] == 0 && book.count[1] == 0) book.refuse(filename, stamp, "holds no game the engine played");
  }
  std::fclose(f);
  return true;
}

bool Game::readBook(const char* filename) {
  book.count[0] = book.count[1] = 0;
  for (int& f : book.owner) f = 2;
  book.polyglotActive = isPolyglotFileName(filename);
  book.polyglot.close();
  bool opened = book.polyglotActive ? readPolyglot(filename) : readPgnBook(filename);
  setUp(sfen);
  std::memcpy(book.loadedOwner, book.owner, sizeof book.owner);
  std::memcpy(book.loadedCount, book.count, sizeof book.count);
  book.open = book.polyglotActive ? !book.polyglot.empty() : book.count[0] > 0 || book.count[1] > 0;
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
    Move m = book.polyglot.choose(position, seed, damaged);
    if (damaged) {
      book.refuse(book.polyglotName.c_str(), book.polyglot.stamp(), book.polyglot.problem());
      book.polyglot.close();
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
