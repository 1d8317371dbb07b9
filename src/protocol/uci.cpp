#include "protocol/uci.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/notation.h"
#include "board/position.h"
#include "board/textutil.h"
#include "engine/book.h"
#include "engine/clock.h"
#include "engine/game.h"
#include "protocol/input.h"
#include "protocol/version.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/threads.h"

namespace quandrel {

namespace {

constexpr std::size_t kUciLineSize = kLongLineChars + 1;

constexpr std::int64_t kProgressAfterMs = 1000;  // progress lines from a second into a search on

// Every line goes out in one write.
void send(const char* format, ...) __attribute__((format(printf, 1, 2)));
void send(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fputs(line, stdout);
  std::fflush(stdout);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The first word of a line into word (size bytes; a longer word is cut short).
void firstWord(const char* line, char* word, std::size_t size) {
  while (*line && isSpace(*line)) line++;
  std::size_t n = 0;
  while (line[n] && !isSpace(line[n]) && n + 1 < size) {
    word[n] = line[n];
    n++;
  }
  word[n] = 0;
}

// The words of a line (the line is cut into them in place).
std::vector<char*> splitWords(char* line) {
  std::vector<char*> words;
  char* p = line;
  for (;;) {
    while (*p && isSpace(*p)) p++;
    if (!*p) break;
    words.push_back(p);
    while (*p && !isSpace(*p)) p++;
    if (!*p) break;
    *p++ = 0;
  }
  return words;
}

// A number word of go, clamped to [lo, hi]; fallback when the word is no number.
long long numberOf(const char* word, long long lo, long long hi, long long fallback) {
  if (!word) return fallback;
  char* end = nullptr;
  long long v = std::strtoll(word, &end, 10);
  if (end == word) return fallback;
  return v < lo ? lo : v > hi ? hi : v;
}

// A castling as the front end reads it: the king taking its own rook under UCI_Chess960.
CastlingText castlingText(const UciSession& s) {
  return s.options.values.chess960 ? CastlingText::KingTakesRook : CastlingText::KingMove;
}

std::string moveWord(Move m, CastlingText castling) {
  char text[kMoveTextSize];
  moveText(m, text, castling);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Positions.

// Sets up the start of a position command: the start position (with the book when it is
// wanted) or a FEN. False when the FEN is refused (the position is then unchanged).
bool UciSession::setUpStart(const std::string& start) {
  if (start == "startpos") {
    game.setUp(sfen);
    if (options.values.ownBook) game.rewindBook();
    return true;
  }
  return game.setUp(start.c_str());
}

// Plays the move words from index from on as game moves; false at the first that is no
// legal move (named in an info string).
bool UciSession::playMoveWords(const std::vector<std::string>& moves, std::size_t from) {
  for (std::size_t i = from; i < moves.size(); i++) {
    Move m;
    if (!parseMoveWord(game.position, moves[i].c_str(), m)) {
      send("info string illegal move %.40s in the position command; the position stays as it was\n", moves[i].c_str());
      return false;
    }
    game.doMove(m);
  }
  return true;
}

void UciSession::setPosition(const std::vector<char*>& words) {
  std::size_t i = 1;
  std::string start;
  if (i < words.size() && sameWord(words[i], "startpos")) {
    start = "startpos";
    i++;
  } else if (i < words.size() && sameWord(words[i], "fen")) {
    int fields = 0;
    for (i++; i < words.size() && !sameWord(words[i], "moves"); i++, fields++) {
      if (!start.empty()) start += ' ';
      start += words[i];
    }
    // The placement and the side to move at least; the rest may be left out.
    if (fields < 2) {
      send("info string incomplete FEN in the position command; the position stays as it was\n");
      return;
    }
  } else {
    send("info string position needs startpos or fen; the position stays as it was\n");
    return;
  }
  std::vector<std::string> moves;
  if (i < words.size() && sameWord(words[i], "moves"))
    for (i++; i < words.size(); i++) moves.emplace_back(words[i]);

  // A position that continues the last one only plays the new moves, so that the game's
  // history (and the book's place in it) stays as it was.
  bool continues = !setUpAfresh_ && start == positionStart_ && moves.size() >= positionMoves_.size();
  for (std::size_t k = 0; continues && k < positionMoves_.size(); k++) continues = moves[k] == positionMoves_[k];
  if (!continues && !setUpStart(start)) {
    send("info string illegal FEN in the position command; the position stays as it was\n");
    return;
  }
  if (!playMoveWords(moves, continues ? positionMoves_.size() : 0)) {
    setUpLastPosition();
    return;
  }
  positionStart_ = start;
  positionMoves_ = std::move(moves);
  setUpAfresh_ = false;
}

// The position of the last position command, set up again as it was set up before.
void UciSession::setUpLastPosition() {
  setUpStart(positionStart_);
  playMoveWords(positionMoves_, 0);
}

void UciSession::newGame() {
  game.threads.clearMemory();
  game.readPolyglotForGame();
  game.strength.newGame();
  positionStart_ = "startpos";
  positionMoves_.clear();
  setUpStart(positionStart_);
}

// ---------------------------------------------------------------------------------------
// Options.

void UciSession::printOptions() const {
  for (const OptionSpec& o : kOptionSpecs) {
    char line[256];
    options.uciLine(o, line, sizeof line);
    send("%s\n", line);
  }
}

namespace {
void reportBookProblem(const char* text) { send("info string %s\n", text); }

// Appends a word to a name or value of several words, one space between them.
void appendWord(std::string& text, const char* word) {
  if (!text.empty()) text.push_back(' ');
  text.append(word);
}
}  // namespace

// setoption name NAME [value VALUE], both of one or more words.
void UciSession::setOption(const std::vector<char*>& words) {
  std::string name, value;
  std::size_t i = 1;
  if (i < words.size() && sameWord(words[i], "name")) i++;
  for (; i < words.size() && !sameWord(words[i], "value"); i++) appendWord(name, words[i]);
  if (i < words.size()) i++;
  for (; i < words.size(); i++) appendWord(value, words[i]);
  const OptionSpec* option = options.find(name.c_str());
  if (!option) return;  // not the engine's: passed over
  char message[320];
  bool taken = options.set(*option, value.c_str(), message, sizeof message);
  if (message[0]) send("info string %s\n", message);
  if (!taken) return;
  switch (option->id) {
    case OptionId::BookFile:
      // The book is read at once and at every new game.
      if (value.empty() || value == "<empty>") break;
      game.readBook(game.book.file());
      setUpLastPosition();  // reading the book set up the start position
      [[fallthrough]];
    case OptionId::OwnBook:
    case OptionId::Chess960:
      setUpAfresh_ = true;  // the next position command sets up its game again
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// The search.

namespace {
void printScore(char* out, std::size_t size, int score) {
  if (int mate = mateMoves(score))
    std::snprintf(out, size, "mate %d", mate);
  else
    std::snprintf(out, size, "cp %d", score);
}

// The UCI side of a search: lines looked at in the poll (isready answered, stop, ponderhit
// and quit acted on, wherever they stand in the input), an info line per iteration, the last
// one's PV. Any other line is left in the input, in its place, and carried out after the
// bestmove, in order; the search goes on. A stop or ponderhit behind a go that waits is that
// go's.
class UciHost : public SearchHost {
 public:
  explicit UciHost(UciSession& session) : session_(session), game(session.game) {}
  bool stopRequested = false;
  bool quitRequested = false;
  Move pv[kMaxPly] = {};
  int pvLength = 0;
  std::int64_t ponderHitAt = -1;  // when a ponder hit came, until the search has learnt it
  // The progress lines: from a second after the start of the search on, the root move being
  // searched and, once a second, the nodes, speed and hash use.
  std::int64_t searchStart = 0;
  std::int64_t lastProgress = 0;

  void rootMoveStarted(Move m, int number) override {
    if (quitRequested) return;
    std::int64_t now = nowMs();
    if (now - searchStart < kProgressAfterMs) return;
    SearchProgress p = game.threads.progress();
    char text[kMoveTextSize];
    moveText(m, text);
    send("info depth %d currmove %s currmovenumber %d\n", p.iteration, text,
         number < p.rootMoves ? number : p.rootMoves);
  }

  void progressLine() {
    std::int64_t now = nowMs();
    if (quitRequested || now - searchStart < kProgressAfterMs || now - lastProgress < kProgressAfterMs) return;
    lastProgress = now;
    unsigned long long n = game.threads.nodesSearched();
    long long ms = now - searchStart;
    send("info nodes %llu nps %llu time %lld hashfull %d\n", n, n * 1000 / static_cast<unsigned long long>(ms), ms,
         game.threads.table().fullPermille());
  }

  // A ponder hit ends pondering and starts the search's clock anew.
  void refreshLimits(SearchLimits& limits) override {
    limits.ponder = session_.pondering;
    limits.infinite = session_.analyzing;
    if (ponderHitAt >= 0) limits.start = ponderHitAt;
    ponderHitAt = -1;
  }

  bool stopNow(bool stopping) override {
    progressLine();
    while (!stopRequested && lineArrived(waiting_)) readInput();
    return stopping || stopRequested;
  }

  void iterationDone(const IterationReport& r) override {
    // The best line is the one played.
    if (r.line == 1) {
      pvLength = r.pvLength < kMaxPly ? r.pvLength : kMaxPly;
      std::memcpy(pv, r.pv, sizeof(Move) * static_cast<std::size_t>(pvLength));
    }
    // After quit nothing more is written.
    if (quitRequested) return;
    char score[32];
    printScore(score, sizeof score, r.score);
    char rank[32] = "";
    if (r.multiPv > 1) std::snprintf(rank, sizeof rank, " multipv %d", r.line);
    unsigned long long n = r.nodes;
    long long ms = r.elapsed > 0 ? r.elapsed : 0;
    char line[kMaxPly * kMoveTextSize + 256];
    int len = std::snprintf(
        line, sizeof line, "info depth %d seldepth %d%s score %s nodes %llu nps %llu time %lld hashfull %d pv", r.depth,
        r.seldepth, rank, score, n, n * 1000 / static_cast<unsigned long long>(ms > 0 ? ms : 1), ms,
        game.threads.table().fullPermille());
    int rootLength = r.pvLength < kMaxPly ? r.pvLength : kMaxPly;
    for (int i = 0; i < rootLength && len < static_cast<int>(sizeof line) - kMoveTextSize - 2; i++) {
      line[len++] = ' ';
      moveText(r.pv[i], line + len, castlingText(session_));
      len += static_cast<int>(std::strlen(line + len));
    }
    line[len++] = '\n';
    line[len] = 0;
    std::fputs(line, stdout);
    std::fflush(stdout);
  }

  // Looks at the first line not looked at yet (waiting for it) and takes it when the search
  // acts on it (nothing is allocated).
  void readInput() {
    char start[kPeekChars + 1];
    peekLine(start, sizeof start, waiting_);
    char w[16];
    firstWord(start, w, sizeof w);
    if (sameWord(w, "isready")) {
      skipLine(waiting_);
      send("readyok\n");
    } else if (sameWord(w, "quit")) {
      quitRequested = stopRequested = true;
    } else if (sameWord(w, "stop") && !goWaits_) {
      skipLine(waiting_);
      stopRequested = true;
    } else if (sameWord(w, "ponderhit") && !goWaits_) {
      skipLine(waiting_);
      // The predicted move was played: the engine's own clock runs from now.
      if (session_.pondering) {
        session_.pondering = 0;
        ponderHitAt = nowMs();
      }
    } else {
      goWaits_ = goWaits_ || sameWord(w, "go");
      waiting_++;
    }
  }

 private:
  UciSession& session_;
  const Game& game;
  std::size_t waiting_ = 0;  // the lines at the input's front that wait for after the search
  bool goWaits_ = false;     // a go is among them
};

struct GoCommand {
  long long time[2] = {-1, -1};
  long long increment[2] = {0, 0};
  long long movesToGo = 0, depth = 0, nodes = 0, moveTime = -1;
  bool infinite = false, ponder = false;
  int mate = 0;
  RootChoice root;  // searchmoves
};

// The words go takes (searchmoves ends before the first of them).
bool isGoWord(const char* w) {
  for (const char* word : {"wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes", "movetime", "infinite",
                           "ponder", "mate", "searchmoves"})
    if (sameWord(w, word)) return true;
  return false;
}

// The moves after searchmoves that are legal in the game's position; the others are named in
// an info string and passed over.
std::size_t readSearchMoves(const Position& position, const std::vector<char*>& words, std::size_t i, MoveList& moves) {
  bool named = false;
  for (; i < words.size() && !isGoWord(words[i]); i++) {
    named = true;
    Move m;
    if (!parseMoveWord(position, words[i], m))
      send("info string searchmoves: %.40s is no legal move here; passed over\n", words[i]);
    else if (!moves.contains(m) && moves.size < kMaxMoves)
      moves.moves[moves.size++] = m;
  }
  if (named && moves.size == 0) send("info string searchmoves: no legal move given; every move is searched\n");
  return i;
}

GoCommand readGo(const Position& position, const std::vector<char*>& words) {
  GoCommand g;
  constexpr long long kMaxMs = INT64_MAX / 8;
  for (std::size_t i = 1; i < words.size(); i++) {
    const char* w = words[i];
    const char* next = i + 1 < words.size() ? words[i + 1] : nullptr;
    auto take = [&](long long lo, long long hi, long long fallback) {
      long long v = numberOf(next, lo, hi, fallback);
      if (next) i++;
      return v;
    };
    if (sameWord(w, "wtime"))
      g.time[WHITE] = take(0, kMaxMs, -1);
    else if (sameWord(w, "btime"))
      g.time[BLACK] = take(0, kMaxMs, -1);
    else if (sameWord(w, "winc"))
      g.increment[WHITE] = take(0, kMaxMs, 0);
    else if (sameWord(w, "binc"))
      g.increment[BLACK] = take(0, kMaxMs, 0);
    else if (sameWord(w, "movestogo"))
      g.movesToGo = take(0, 1 << 20, 0);
    else if (sameWord(w, "depth"))
      g.depth = take(1, kMaxPly - 1, 0);
    else if (sameWord(w, "nodes"))
      g.nodes = take(1, static_cast<long long>(~NodeCount{0} >> 1), 0);
    else if (sameWord(w, "movetime"))
      g.moveTime = take(0, kMaxMs, -1);
    else if (sameWord(w, "infinite"))
      g.infinite = true;
    else if (sameWord(w, "ponder"))
      g.ponder = true;
    else if (sameWord(w, "mate")) {
      g.mate = static_cast<int>(take(0, kMaxPly / 2, 0));
      if (g.mate <= 0) send("info string go mate needs a number of moves from 1 to %d; passed over\n", kMaxPly / 2);
    } else if (sameWord(w, "searchmoves"))
      i = readSearchMoves(position, words, i + 1, g.root.moves) - 1;
  }
  return g;
}

}  // namespace

// Searches as the go command asks and writes exactly one bestmove; false when quit came.
bool UciSession::go(const std::vector<char*>& words) {
  GoCommand g = readGo(game.position, words);
  int side = game.position.sideToMove;
  TimeBudget budget = kUnlimitedTime;
  long long overhead = options.values.moveOverheadMs;
  if (g.moveTime >= 0) {
    budget = moveTimeBudget(g.moveTime, overhead > kMoveMarginMs ? overhead : kMoveMarginMs);
  } else if (g.time[side] >= 0) {
    long long clock = g.time[side] > overhead ? g.time[side] - overhead : 0;
    // With moves to the next control, one more is reckoned with, as the xboard clock does.
    budget = clockBudget(clock, g.increment[side], g.movesToGo > 0 ? g.movesToGo + 1 : kSuddenDeathMoves);
    budget.clock = {g.time[side], g.increment[side], static_cast<int>(g.movesToGo), overhead};
  }
  analyzing = g.infinite ? 1 : 0;
  pondering = g.ponder ? 1 : 0;
  UciHost host(*this);
  host.searchStart = host.nowMs();
  g.root.multiPv = options.values.multiPv;
  g.root.mate = g.mate;
  MoveDecision d = game.decideMove(g.depth > 0 ? static_cast<int>(g.depth) : kMaxPly - 1, budget,
                                   static_cast<NodeCount>(g.nodes), host, g.root);
  if (d.fromBook && !host.quitRequested)
    send("info string book move %s\n", moveWord(d.move, castlingText(*this)).c_str());
  // Under infinite and ponder the answer waits for stop (or ponderhit), also when the search
  // has ended by itself.
  while ((analyzing || pondering) && !host.stopRequested) host.readInput();
  analyzing = 0;
  pondering = 0;
  if (host.quitRequested) return false;

  if (d.weaker) {
    // The line chosen at a limited strength, not the search's best.
    host.pvLength = d.lineLength;
    std::memcpy(host.pv, d.line, sizeof(Move) * static_cast<std::size_t>(host.pvLength));
  }
  Move best = host.pvLength > 0 ? host.pv[0] : d.move;
  Move reply = host.pvLength > 1 && best == host.pv[0] ? host.pv[1] : kNoMove;
  if (!game.isLegalRootMove(best, side)) {
    best = game.firstLegalMove(side);
    reply = kNoMove;
  }
  if (!best)
    send("bestmove 0000\n");
  else if (reply)
    send("bestmove %s ponder %s\n", moveWord(best, castlingText(*this)).c_str(),
         moveWord(reply, castlingText(*this)).c_str());
  else
    send("bestmove %s\n", moveWord(best, castlingText(*this)).c_str());
  return !host.quitRequested;
}

bool UciSession::command(char* line, bool fits) {
  std::vector<char*> words = splitWords(line);
  if (words.empty()) return true;
  const char* w = words[0];
  if (!fits) {
    send("info string a line too long to read was passed over\n");
  } else if (sameWord(w, "uci")) {
    send("id name Quandrel %s\n", kVersion);
    send("id author the Quandrel developers\n");
    printOptions();
    send("uciok\n");
  } else if (sameWord(w, "isready")) {
    send("readyok\n");
  } else if (sameWord(w, "ucinewgame")) {
    newGame();
  } else if (sameWord(w, "position")) {
    setPosition(words);
  } else if (sameWord(w, "setoption")) {
    setOption(words);
  } else if (sameWord(w, "go")) {
    return go(words);
  } else if (sameWord(w, "quit")) {
    return false;
  }
  // stop and ponderhit without a search, and every unknown command, are passed over.
  return true;
}

bool isUciLine(const char* line) {
  if (std::strncmp(line, "uci", 3) != 0) return false;
  for (const char* p = line + 3; *p; p++)
    if (!isSpace(*p)) return false;
  return true;
}

UciSession::UciSession(Game& g) : game(g), options(g, true, false, false), commandLine_(new char[kUciLineSize]) {}

bool UciSession::step() {
  if (!started_) {
    started_ = true;
    char first[] = "uci";
    bool more = command(first, true);
    game.setBookReporter(reportBookProblem);
    return more;
  }
  bool fits = readLongLine(commandLine_.get(), kUciLineSize);
  return command(commandLine_.get(), fits);
}

int UciSession::run() {
  while (step()) {
  }
  return 0;
}

}  // namespace quandrel
