// The UCI protocol: chosen when the first line the engine reads is "uci". One UciSession plays
// a Game for the front end; it owns the command line buffer, the options and the position
// command it last carried out, and the modes of the search that runs (ponder, infinite).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/game.h"

namespace quandrel {

// True when the line is the word "uci" (and nothing but white space after it).
bool isUciLine(const char* line);

class UciSession {
 public:
  // A session on game, which the program's start has set up with the book.
  explicit UciSession(Game& game);
  UciSession(const UciSession&) = delete;
  UciSession& operator=(const UciSession&) = delete;

  // Answers the "uci" line already read, then reads and carries out UCI commands until quit.
  int run();
  // One step: the first answers the "uci" line already read, every later one carries out one
  // command line (a go searches and answers it); false after quit.
  bool step();

  // Carries out one command line; false on quit. fits is false for a line too long to read.
  bool command(char* line, bool fits);

  Game& game;
  // The search that runs: go ponder (until ponderhit or stop) and go infinite (until stop).
  int pondering = 0;
  int analyzing = 0;

  // The options a front end sets.
  struct Options {
    bool ownBook = true;
    bool ponder = false;  // the front end may send go ponder; nothing changes here
    int moveOverheadMs = 20;
    int multiPv = 1;        // the best lines each iteration reports
    bool chess960 = false;  // UCI_Chess960: castling written and read as the king taking its rook
  };
  Options options;

 private:
  bool setUpStart(const std::string& start);
  bool playMoveWords(const std::vector<std::string>& moves, std::size_t from);
  void setPosition(const std::vector<char*>& words);
  void setUpLastPosition();
  void newGame();
  void printOptions() const;
  void setOption(const std::vector<char*>& words);
  struct OptionEntry;
  static const OptionEntry kOptions[];
  void setMultiPv(const char* value);
  bool go(const std::vector<char*>& words);

  // The position as the last position command set it up: "startpos" or the FEN, and the moves.
  std::string positionStart_ = "startpos";
  std::vector<std::string> positionMoves_;
  bool setUpAfresh_ = false;  // the next position command does not continue the last one
  bool started_ = false;      // the "uci" line has been answered
  // A position command of a long game is one long line; this holds one of over 20,000 moves.
  std::unique_ptr<char[]> commandLine_;
};

}  // namespace quandrel
