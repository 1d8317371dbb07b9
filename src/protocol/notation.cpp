#include "protocol/notation.h"

#include <cstdio>
#include <cstring>

#include "engine/game.h"
#include "protocol/xboard.h"

namespace quandrel {

void printUnplayableMove(const char* text, int parsed) {
  if (parsed == -1)
    std::printf("UNKNOWN COMMAND: %s\n", text);
  else
    std::fprintf(stderr, "Illegal move: %s\n", text);
}

int handleMoveLine(char* line, int side, int* parsed) {
  Move m;
  int verdict = parseMove(game.position, line, side, kNoMove, m);
  if (parsed) *parsed = verdict;
  if (verdict <= 0) {
    if (verdict == 0) {
      // A move the front end sent that is refused: on standard output in the protocol's form,
      // where the front end reads it, as well as on standard error.
      int len = static_cast<int>(std::strlen(line));
      while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) len--;
      std::printf("Illegal move: %.*s\n", len, line);
    }
    printUnplayableMove(line, verdict);
    return RESULT_NONE;
  }
  return announceResult(game.doMove(m));
}

void displaym(Move m) {
  char text[kMoveTextSize];
  moveText(m, text, game.position.chess960 ? CastlingText::Letters : CastlingText::KingMove);
  std::printf("%s", text);
}

void displaypv(const Move* pv, int length) {
  if (game.ponderMove) {
    std::printf("(");
    displaym(game.ponderMove);
    std::printf(") ");
  }
  for (int i = 0; i < length; i++) {
    displaym(pv[i]);
    std::printf(" ");
  }
}

}  // namespace quandrel
