// FEN text of the current position, for the unit tests and the fuzz harnesses.
#pragma once

#include <string>

#include "board/position.h"
#include "move_lists.h"

namespace quandrel::testutil {

// The FEN of the current position with the given side to move.
inline std::string fenOf(int side) {
  static const char letters[] = "?PNK?BRQ";
  std::string f;
  for (int r = 7; r >= 0; r--) {
    int gap = 0;
    for (int file = 0; file < 8; file++) {
      int s = 8 * r + file;
      int p = 0;
      for (int q = 1; q < 8 && !p; q++)
        if ((game.position.pieces[q] >> s) & 1) p = q;
      if (!p) {
        gap++;
        continue;
      }
      if (gap) f += static_cast<char>('0' + gap);
      gap = 0;
      char ch = letters[p];
      f += (game.position.colors[BLACK] >> s) & 1 ? static_cast<char>(ch + 32) : ch;
    }
    if (gap) f += static_cast<char>('0' + gap);
    if (r) f += '/';
  }
  f += side ? " b " : " w ";
  std::string c;
  for (int right : {kWhiteKingside, kWhiteQueenside, kBlackKingside, kBlackQueenside})
    for (const CastlingRule& r : kCastlingRules)
      if (r.right == right && (game.position.castling & right)) c += r.letter;
  f += c.empty() ? "-" : c;
  f += ' ';
  if (int ep = game.position.enPassant)
    f += std::string{static_cast<char>('a' + (ep & 7)), static_cast<char>('1' + (ep >> 3))};
  else
    f += '-';
  f += ' ' + std::to_string(game.position.fiftyMoveCount) + ' ' + std::to_string(game.position.gamePly / 2 + 1);
  return f;
}

}  // namespace quandrel::testutil
