// The xboard protocol: one XboardSession plays a Game for the front end. It owns the line
// buffers, the modes the front end switches (pondering, analysis, thinking output) and the
// engine's options; the commands (command.cpp) and the options (options.cpp) are its members.
#pragma once

#include "board/types.h"
#include "engine/game.h"
#include "engine/options.h"
#include "protocol/options.h"

namespace quandrel {

struct LaunchOptions;

class XboardSession {
 public:
  // A session on game, which the program's start has set up (openSession). The command line's
  // threads and hash size, when it gave them, are kept against xboard's standing values.
  XboardSession(Game& game, const LaunchOptions& launch);
  XboardSession(const XboardSession&) = delete;
  XboardSession& operator=(const XboardSession&) = delete;

  // The main loop: carries out the first line when one was read already (the one that chose
  // the protocol), then reads and carries out commands, thinks and ponders, until quit.
  int run(const char* firstLine = nullptr);
  // One pass of the main loop: thinks or ponders when it is due and carries out one line;
  // false after quit.
  bool step();

  // Thinks on the current position and plays the chosen move; returns the game result.
  // In analysis mode it searches without a clock or book until the depth limit, a mate or a
  // line that changes the position, writes only thinking lines and returns kResultDone.
  int calc(int depthLimit, int clockCs);
  // The engine's clock for the move to make, as the front end last gave it.
  GameClock moveClock(int clockCs) const;
  // Carries out the command the line begins with; returns a result code (kResultNone: no command).
  int parseCommand(char* line);
  // Plays the move a line from the front end names; a line that is no legal move is answered.
  // Returns the result of the move (kResultNone for no move); parsed receives parseMove's verdict.
  int handleMoveLine(char* line, int side, int* parsed = nullptr);
  // A new game from the book file (the Windows build writes "NO BOOK" when there is none).
  void startGame();

  // Handles a line that arrived during a search: true stops the search, false lets it go on.
  bool inputDuringSearch();

  Game& game;
  // Thinking on the opponent's time: allowed (hard) or not (easy), and while it runs, the
  // predicted move that is on the board. A command read during the search may change them.
  int ponderEnabled = 0;
  int pondering = 0;
  Move ponderMove = kNoMove;
  // Analysis: a search of the position on the board without a clock, repeated when the
  // position or the depth changes; analysisDone is 0 after analyze, new and setboard (the
  // position is analysed afresh).
  int analyzeMode = 0;
  int analysisDone = 0;
  int showThinking = 1;  // post and nopost
  XboardSettings settings;
  EngineOptions options;  // the options of xboard's engine settings dialog

 private:
  // The position (its key, its slot of the record and its fifty-move count) and the depth limit
  // of the last analysis.
  struct AnalysedPosition {
    HashKey key = 0;
    int recordSlot = -1;
    int fiftyMoveCount = -1;
    int depth = -1;
  };

  int readAndDispatch(int side);
  int ponderingInput();
  int analysisInput();
  bool turnEndedByInput(bool searchStoppedForIt);
  void analyse();
  int announceResult(int result) const;
  void printSearchStatus() const;
  void printKibitz(const MoveDecision& d) const;
  int endPondering();
  int startPondering();

  // The option commands (options.cpp).
  bool handleOptionCommand(const char* line);
  void announceOptions() const;
  void setOption(const char* line);
  void frontEndValue(const char* line, std::size_t offset, OptionId id, const char* what);
  void exclude(const char* line, bool leaveOut);
  MoveList& exclusions();
  RootChoice rootChoice();
  bool everyRootMoveExcluded();

  // The commands (command.cpp): one handler per command word, found in a table.
  struct CommandEntry;
  static const CommandEntry kCommands[];
  int ping(char* line);
  int variant(char* line);
  int newGame(char* line);
  int go(char* line);
  int setboard(char* line);
  int analyze(char* line);
  int status(char* line);
  int sd(char* line);
  int level(char* line);

  // A line read during a search that the main loop must handle next; empty when its first
  // character is 0.
  char pendingLine_[256] = {};
  // The line that chose the protocol, read before the main loop began.
  char firstLine_[256] = {};
  bool firstLineWaiting_ = false;
  // The last setboard had no piece on it: nothing is played or analysed until a position comes.
  bool boardEmpty_ = false;
  int lastResult_ = kResultNone;  // the result of the last pass of the main loop
  AnalysedPosition analysed_;
};

}  // namespace quandrel
