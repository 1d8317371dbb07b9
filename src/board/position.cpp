#include "board/position.h"

namespace quandrel {

void Position::startRecord(int setupAt) {
  gamePly = setupPly = furthestPly = setupAt;
  for (HashKey& k : keyHistory) k = 0;
  // The set-up position is the first entry of the repetition record, so that its third
  // occurrence is found like that of any later position.
  keyHistory[gamePly & kRingMask] = keyFor(sideToMove);
}

void Position::recordMove(Move m) {
  makeMove(m, sideToMove);
  sideToMove ^= 1;
  // Beyond 100 half-moves every count means the same draw; keeping it there keeps the
  // count inside the undo record's field however long a game goes on without a capture.
  if (fiftyMoveCount > kFiftyPlies) fiftyMoveCount = kFiftyPlies;
  if (gamePly > furthestPly) furthestPly = gamePly;
  keyHistory[gamePly & kRingMask] = keyFor(sideToMove);
}

void Position::undoMove() {
  sideToMove ^= 1;
  unmakeMove(undo[(gamePly - 1) & kRingMask].move, sideToMove);
}

int Position::takeBackLimit() const {
  int oldest = furthestPly - kTakeBackReach;
  return gamePly - (oldest > setupPly ? oldest : setupPly);
}

std::uint64_t perft(Position& pos, int depth, int side) {
  if (depth <= 1) return depth == 1 ? static_cast<std::uint64_t>(pos.countMoves(pos.checkersOf(side), side)) : 1;
  MoveList list;
  pos.generateMoves(pos.checkersOf(side), side, list);
  std::uint64_t total = 0;
  for (Move m : list) {
    pos.makeMove(m, side);
    total += perft(pos, depth - 1, side ^ 1);
    pos.unmakeMove(m, side);
  }
  return total;
}

void Position::toggleChess960Castling(Move m, int c) {
  int from = m.from(), to = m.to();
  const CastlingRule* r = &castlingTable.rules[2 * c];
  if (r->rookFrom != to) r++;
  int kingTo = r->kingTo, rookTo = r->rookTo;
  kingSquare[c] = kingSquare[c] == from ? kingTo : from;
  colors[c] ^= BIT[kingTo] ^ BIT[rookTo];
  pieces[KING] ^= BIT[to] ^ BIT[kingTo];
  pieces[ROOK] ^= BIT[to] ^ BIT[rookTo];
  key ^= pieceKey(c, KING, to) ^ pieceKey(c, KING, kingTo) ^ pieceKey(c, ROOK, to) ^ pieceKey(c, ROOK, rookTo);
  castling &= ~castlingRightsOf(c);
}

}  // namespace quandrel
