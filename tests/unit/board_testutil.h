// Helpers shared by the board, FEN and perft unit tests: square and move text, move
// lists as text, snapshots of the whole position and values recomputed from scratch.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/game.h"
#include "fen_text.h"

namespace quandrel::testutil {

// "e4" -> 28.
inline int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

inline std::string squareText(int s) { return {static_cast<char>('a' + (s & 7)), static_cast<char>('1' + (s >> 3))}; }

// A set of squares from a space-separated list such as "a1 b2 h8".
inline Bitboard squares(const std::string& list) {
  Bitboard b = 0;
  for (std::size_t i = 0; i + 1 < list.size(); i++) {
    if (list[i] == ' ') continue;
    b |= 1ULL << sq(list.c_str() + i);
    i++;
  }
  return b;
}

// The squares of a set as a space-separated list in ascending order.
inline std::string squaresText(Bitboard b) {
  std::string out;
  for (int s = 0; s < 64; s++) {
    if (!((b >> s) & 1)) continue;
    if (!out.empty()) out += ' ';
    out += squareText(s);
  }
  return out;
}

// Coordinate text of a move: from, to and the promotion letter.
inline std::string moveText(Move m) {
  std::string t = squareText(m.from()) + squareText(m.to());
  if (m.promotion()) t += "*pnk.brq"[m.promotion()];
  return t;
}

inline std::vector<std::string> listText(int ply) {
  std::vector<std::string> out;
  for (int i = 0; i < plyList(ply).size; i++) out.push_back(moveText(plyList(ply).moves[i]));
  return out;
}

inline std::vector<Move> listMoves(int ply) { return {plyList(ply).moves, plyList(ply).moves + plyList(ply).size}; }

// Sets up the FEN (which must be accepted) and generates the moves of the side to move.
inline std::vector<std::string> movesOf(const char* fen, int ply = 0) {
  EXPECT_TRUE(game.setUp(fen)) << fen;
  game.position.generateMoves(game.position.checkersOf(game.position.sideToMove), game.position.sideToMove,
                              plyList(ply));
  return listText(ply);
}

inline std::vector<std::string> capsOf(const char* fen, int ply = 0) {
  EXPECT_TRUE(game.setUp(fen)) << fen;
  game.position.generateCaptures(game.position.checkersOf(game.position.sideToMove), game.position.sideToMove,
                                 plyList(ply));
  return listText(ply);
}

// The move of the list of ply with this text; 0 when there is none.
inline Move findMove(const std::string& text, int ply = 0) {
  for (int i = 0; i < plyList(ply).size; i++)
    if (moveText(plyList(ply).moves[i]) == text) return plyList(ply).moves[i];
  return kNoMove;
}

// Every field of the position that making and unmaking must restore.
struct Snapshot {
  Bitboard pieces[8];
  Bitboard colors[2];
  int kingSquare[2];
  int sideToMove;
  int castling;
  int enPassant;
  int fiftyMoveCount;
  int gamePly;
  int material;
  HashKey key;

  static Snapshot take() {
    Snapshot s;
    std::memcpy(s.pieces, game.position.pieces, sizeof s.pieces);
    std::memcpy(s.colors, game.position.colors, sizeof s.colors);
    s.kingSquare[0] = game.position.kingSquare[0];
    s.kingSquare[1] = game.position.kingSquare[1];
    s.sideToMove = game.position.sideToMove;
    s.castling = game.position.castling;
    s.enPassant = game.position.enPassant;
    s.fiftyMoveCount = game.position.fiftyMoveCount;
    s.gamePly = game.position.gamePly;
    s.material = game.position.material;
    s.key = game.position.key;
    return s;
  }
  bool operator==(const Snapshot& o) const {
    return !std::memcmp(pieces, o.pieces, sizeof pieces) && !std::memcmp(colors, o.colors, sizeof colors) &&
           kingSquare[0] == o.kingSquare[0] && kingSquare[1] == o.kingSquare[1] && sideToMove == o.sideToMove &&
           castling == o.castling && enPassant == o.enPassant && fiftyMoveCount == o.fiftyMoveCount &&
           gamePly == o.gamePly && material == o.material && key == o.key;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
  os << std::hex;
  for (int i = 0; i < 8; i++) os << "pieces[" << i << "]=" << s.pieces[i] << ' ';
  os << "colors=" << s.colors[0] << ',' << s.colors[1] << std::dec << " kingSquare=" << s.kingSquare[0] << ','
     << s.kingSquare[1] << " sideToMove=" << s.sideToMove << " castling=" << s.castling << " enPassant=" << s.enPassant
     << " fifty=" << s.fiftyMoveCount << " ply=" << s.gamePly << " material=" << s.material << " key=" << std::hex
     << s.key << std::dec;
  return os;
}

// The kind of piece on s from the piece boards, 0 when empty.
inline int pieceOn(int s) {
  for (int p = 1; p < 8; p++)
    if ((game.position.pieces[p] >> s) & 1) return p;
  return 0;
}

inline int colorOn(int s) { return (game.position.colors[1] >> s) & 1; }

inline int materialFromScratch() {
  int m = 0;
  for (int s = 0; s < 64; s++) {
    int p = pieceOn(s);
    if (p) m += colorOn(s) ? -pval[p] : pval[p];
  }
  return m;
}

inline HashKey hashFromScratch() {
  HashKey h = 0;
  for (int s = 0; s < 64; s++) {
    int p = pieceOn(s);
    if (p) h ^= pieceKey(colorOn(s), p, s);
  }
  return h;
}

// Checks the invariants that hold between moves; returns an empty text when all hold.
inline std::string invariantFault() {
  if (game.position.colors[0] & game.position.colors[1]) return "colour boards overlap";
  Bitboard all = 0;
  for (int p = 1; p < 8; p++) {
    if (all & game.position.pieces[p]) return "piece boards overlap";
    all |= game.position.pieces[p];
  }
  if (game.position.pieces[0] || game.position.pieces[4]) return "piece board 0 or 4 not empty";
  if (all != (game.position.colors[0] | game.position.colors[1])) return "colour and piece boards disagree";
  for (int c = 0; c < 2; c++)
    if ((game.position.pieces[KING] & game.position.colors[c]) != (1ULL << game.position.kingSquare[c]))
      return "king square wrong";
  if (game.position.material != materialFromScratch()) return "material differs from the pieces";
  if (game.position.key != hashFromScratch()) return "key differs from the pieces";
  int ep = game.position.enPassant;
  if (ep) {
    int side = game.position.sideToMove;
    if ((ep >> 3) != (side == WHITE ? 5 : 2)) return "en-passant square on a wrong rank";
    if (!((game.position.pieces[PAWN] & game.position.colors[side ^ 1]) >> (ep ^ 8) & 1))
      return "no pawn behind the en-passant square";
  }
  return "";
}

// Plays a game of random legal moves from the FEN position (fixed seed), at most steps
// plies. Before each move it calls visit(side, ply), with the moves of side in the list of
// ply 0 and game.sideToMove set to side; at the end it takes every move back. Returns the number of
// plies played.
inline int randomWalk(const char* fen, std::uint32_t seed, int steps,
                      const std::function<void(int side, int ply)>& visit) {
  EXPECT_TRUE(game.setUp(fen)) << fen;
  std::mt19937 rng(seed);
  int side = game.position.sideToMove;
  Move played[kMaxMoves];
  int n = 0;
  for (; n < steps; n++) {
    game.position.sideToMove = side;
    game.position.generateMoves(game.position.checkersOf(side), side, plyList(0));
    visit(side, n);
    game.position.sideToMove = side;
    game.position.generateMoves(game.position.checkersOf(side), side, plyList(0));
    if (!plyList(0).size) break;
    played[n] = plyList(0).moves[rng() % plyList(0).size];
    game.position.makeMove(played[n], side);
    side ^= 1;
  }
  for (int i = n - 1; i >= 0; i--) {
    side ^= 1;
    game.position.unmakeMove(played[i], side);
  }
  game.position.sideToMove = side;
  return n;
}

// The well-known perft positions.
inline constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
inline constexpr const char* kPerft3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
inline constexpr const char* kPerft4 = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
inline constexpr const char* kPerft5 = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
inline constexpr const char* kPerft6 = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

}  // namespace quandrel::testutil
