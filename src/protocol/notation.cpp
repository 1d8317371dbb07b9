#include "protocol/notation.h"

#include <cstdio>
#include <cstring>

namespace quandrel {

void printUnplayableMove(const char* text, int parsed) {
  if (parsed == -1)
    std::printf("UNKNOWN COMMAND: %s\n", text);
  else
    std::fprintf(stderr, "Illegal move: %s\n", text);
}

void displaym(Move m, bool chess960) {
  char text[kMoveTextSize];
  moveText(m, text, chess960 ? CastlingText::Letters : CastlingText::KingMove);
  std::printf("%s", text);
}

void displaypv(const Move* pv, int length, Move ponderMove, bool chess960) {
  if (ponderMove) {
    std::printf("(");
    displaym(ponderMove, chess960);
    std::printf(") ");
  }
  for (int i = 0; i < length; i++) {
    displaym(pv[i], chess960);
    std::printf(" ");
  }
}

}  // namespace quandrel
