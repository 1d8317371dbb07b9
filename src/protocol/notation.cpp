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

void displaym(Move m) {
  char text[kMoveTextSize];
  moveText(m, text);
  std::printf("%s", text);
}

void displaypv(const Move* pv, int length, Move ponderMove) {
  if (ponderMove) {
    std::printf("(");
    displaym(ponderMove);
    std::printf(") ");
  }
  for (int i = 0; i < length; i++) {
    displaym(pv[i]);
    std::printf(" ");
  }
}

}  // namespace quandrel
