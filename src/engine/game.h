// The game: its position and record, the book, the clock settings, the engine's side, and the
// searches that think for it. Every move of the game is made here, the
// end of the game is detected (as a result code, whose text the protocol writes), positions
// are set up and moves taken back, and the engine's moves are chosen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "board/types.h"
#include "engine/book.h"
#include "engine/clock.h"
#include "engine/strength.h"
#include "eval/nnue/network.h"
#include "search/think.h"
#include "search/threads.h"

namespace quandrel {

// Result codes of game steps.
enum : int {
  kResultTakeBack = -4,
  kResultNew = -3,
  kResultQuit = -2,
  kResultNone = -1,
  kResultDone = 0,
  kResultRepetition = 1,
  kResultFifty = 2,
  kResultMaterial = 3,
  kResultStalemate = 4,
  kResultWhiteMated = 5,
  kResultBlackMated = 6
};

// The names that stand where a network file is named: the built-in network, and none (the
// strong search's hand-made evaluation). The strong search's default is the one ThreadPool
// starts with (kStrongNetworkByDefault).
inline constexpr const char* kBuiltInNetworkName = "<built-in>";
inline constexpr const char* kNoNetworkName = "<none>";
inline constexpr const char* kDefaultNetworkName = kStrongNetworkByDefault ? kBuiltInNetworkName : kNoNetworkName;

// The result code of a draw that isDraw finds (kResultDone for none).
int drawResult(Draw d);

// The clock and depth settings the front end gives.
struct ClockSettings {
  int maxDepth = 32;
  int depthSetByCommand = 0;
  int timeLeft = 30000;  // centiseconds
  int movesPerSession = 0;
  int incrementMs = 0;     // added to the clock after each move
  int secondsPerMove = 0;  // st: fixed thinking time per move in seconds, 0 for none
  bool operator==(const ClockSettings&) const = default;
};

// The choice of a move and how it was made.
struct MoveDecision {
  Move move;      // the book's or the search's first move; not checked for legality
  bool fromBook;  // no search ran
  int depth;      // the last iteration (0 for a book move)
  int score;      // its score
  std::int64_t elapsed;
  // Chosen at a limited strength: the move and the principal variation are the line chosen,
  // which need not be the last line the search reported; that line is here.
  bool weaker = false;
  Move line[kMaxPly] = {};
  int lineLength = 0;
};

class Game {
 public:
  Position position;  // the game's position and its record
  Book book;
  ClockSettings clock;
  ThreadPool threads;   // the searches that think for the game
  Strength strength;    // the playing strength (full unless limited) and its random choices
  int engineSide = -1;  // the side the engine plays; -1 for neither (force mode)
  // How a move text that cannot be played is reported (the protocol in use sets it; nothing
  // when unset): parsed is -1 for a text that is no move notation, 0 for one that fits no
  // legal move.
  void (*reportUnplayableMove)(const char* text, int parsed) = nullptr;

  // Plays m as a game move: records it, follows it in the book and ages the search's move
  // ordering. Returns the result the move leads to (kResultDone while the game goes on).
  int doMove(Move m);
  // Plays the opponent's predicted move m for pondering: as doMove, but the result is only
  // whether the side to move then has a legal move (no draw is looked for: the move is taken
  // back when the search ends).
  bool doPredictedMove(Move m);
  // Sets up the position the text describes (see setBoardFromFen); a set-up position is never
  // played from the book. False, with the position unchanged, for a text that is refused.
  bool setUp(const char* fen);
  // Take-back of n moves, done only when the record since the position was set up holds them.
  bool takeBack(int n);
  // Plays a move text for side as a game move; no move (after reporting it) when the text is
  // no legal move. parsed, when given, receives parseMove's verdict.
  Move playMoveText(char* text, int side, int* parsed = nullptr);

  // Thinks on the position for the side to move: the book's move when the book is open (not
  // in analysis), else the search to depthLimit within the budget and, when nodeLimit is not
  // 0, that many nodes. host receives the iterations and decides at every poll; it tells
  // whether the search ponders or analyses (refreshLimits), before the search and during it.
  // root names the root moves to choose from and the lines to report (a book move outside
  // root.moves is not played). A limited strength shortens the search and may choose a
  // weaker move (not in analysis or a mate search).
  MoveDecision decideMove(int depthLimit, const TimeBudget& budget, NodeCount nodeLimit, SearchHost& host,
                          const RootChoice& root = RootChoice());
  // Whether m is a legal move of side in the game's position.
  bool isLegalRootMove(Move m, int side) const;
  // The first legal move of side in the generator's order (none when there is none).
  Move firstLegalMove(int side) const;
  // The move at index i of the last search's principal variation when it is a legal move of
  // side in the game's position.
  Move legalPvMove(int side, int i) const;

  // The book (engine/book.cpp). Reads the book (a Polyglot book when the name ends in .bin)
  // and starts a new game (start position, engine plays black, depth 32); false when the file
  // cannot be opened or is no regular file (the game starts without a book). A file found
  // unfit is told once (Book::refuse) and not read again until it changes.
  bool readBook(const char* filename);
  // Where the problem of a book file is told: a problem found before is told at once.
  void setBookReporter(void (*report)(const char* text));
  // Opens the Polyglot book file again for a new game (nothing for a PGN book, which
  // rewindBook opens as it was read).
  void readPolyglotForGame();
  // Opens the book as the last read left it, for a game from the start position.
  void rewindBook();
  // Drops the games that no longer follow the game after the move m.
  void bookEliminate(Move m);
  // The book move for the side to move drawn with the given seed, or none (and the book is
  // closed for this game) when no game for that side is left.
  Move bookChoice(unsigned seed);

  // The strong search's network (engine/network_file.cpp): read from the file at path, the
  // built-in one for kBuiltInNetworkName, none for kNoNetworkName, the default for nullptr or
  // "", from the next search on. A file that is not a network of this program's format leaves
  // the network as it was, and why says what is wrong with it.
  bool loadNetwork(const char* path, const char*& why);
  // The file of the network last loaded, or the name that stood for one.
  const char* networkFile() const { return networkFile_.c_str(); }

 private:
  // Every network read in this run: a search may still use the one before the last.
  std::vector<std::unique_ptr<nnue::Network>> loadedNetworks_;
  std::string networkFile_ = kDefaultNetworkName;
  // Records m, follows it in the book and ages the search's move ordering.
  void recordGameMove(Move m);
  void readMovetext(const char* line, int g);
  bool readPolyglot(const char* filename);
  bool readPgnBook(const char* filename);
  // decideMove's search at a limited strength.
  MoveDecision decideWeaker(SearchLimits limits, SearchHost& host);
};

}  // namespace quandrel
