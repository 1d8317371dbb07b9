// A position with the record of the plies that led to it, and the routines that make and unmake
// moves, answer attack queries, find draws and generate the moves.
#pragma once

#include "board/bitboard.h"

namespace quandrel {

// The record keeps the last kRingSize plies of the game and the search: what unmakeMove
// restores, and the position keys for repetition detection.
inline constexpr int kRingSize = 1024;
inline constexpr int kRingMask = kRingSize - 1;

inline constexpr int pval[8] = {0, 100, 290, 0, 100, 310, 500, 950};

// The fifty-move rule counts a hundred plies; the counter is kept at or below that (every
// larger count is the same draw) however long a game goes on without a capture.
inline constexpr int kFiftyPlies = 100;

// What unmakeMove restores: the move, and the fields a move changes that it cannot undo by
// being made once more.
struct UndoRecord {
  Move move;
  std::int16_t material;
  std::uint8_t fiftyMoveCount;
  std::uint8_t castling;  // the rights as bits over 64 (castling >> kEnPassantBits)
  std::uint8_t enPassant;
};
static_assert(kFiftyPlies <= 255, "the fifty-move count must fit its field of the undo record");
static_assert((kAllCastling >> kEnPassantBits) <= 255, "the castling rights must fit their field of the undo record");

// The most moves a side can have with at most kMaxPiecesPerSide pieces: a queen reaches at
// most 27 squares (a pawn makes at most 12 moves with its promotions), the king 8 and
// castles twice. No list can be written past, whatever the position.
inline constexpr int kMaxQueenMoves = 27, kMaxKingMoves = 8 + 2;
inline constexpr int kMaxMoves = (kMaxPiecesPerSide - 1) * kMaxQueenMoves + kMaxKingMoves;

// The moves a generator lists, in the order it lists them (the generator sets the size; a list
// only declared holds nothing defined, so that the lists of static storage stay untouched).
struct MoveList {
  Move moves[kMaxMoves];
  int size;
  const Move* begin() const { return moves; }
  const Move* end() const { return moves + size; }
  bool contains(Move m) const {
    for (int i = 0; i < size; i++)
      if (moves[i] == m) return true;
    return false;
  }
};

// What isDraw finds.
enum class Draw : int { None = 0, Repetition = 1, Fifty = 2, Material = 3 };

// The squares of a1's colour.
inline constexpr Bitboard kDarkSquares = 0xAA55AA55AA55AA55ULL;

inline int getDir(int a, int b) {
  if (!((a ^ b) & 0x38)) return RankLine;
  if (!((a ^ b) & 7)) return FileLine;
  return ((b - a) % 9) == 0 ? DiagonalLine : AntiDiagonalLine;
}

class Position {
 public:
  Bitboard pieces[8];  // by piece type, both colours (pieces[ENP] stays empty)
  Bitboard colors[2];
  int kingSquare[2];
  int sideToMove;
  int castling;                   // the rights' bits (board/castling.h)
  int enPassant;                  // the square a pawn may capture on, 0 for none
  int fiftyMoveCount;             // plies since the last capture or pawn move
  int gamePly;                    // plies since the start of the game, the search's plies included
  int material;                   // white's material less black's, kings left out
  HashKey key;                    // the pieces' keys; keyFor adds the castling, en-passant and side keys
  UndoRecord undo[kRingSize];     // slot gamePly & kRingMask: what undoes the move made there
  HashKey keyHistory[kRingSize];  // slot gamePly & kRingMask: the key of the position there
  // The game record: the ply of the set-up position and the furthest ply the game reached.
  int setupPly;
  int furthestPly;
  // Where the kings and rooks of the castlings start and go (set with the position).
  CastlingTable castlingTable = kStandardCastling;
  // The game is Chess960: castling rights in FEN may name rooks off the corners (KQkq the
  // outermost rook), and castling is written as the protocol in use writes it in Chess960.
  bool chess960 = false;

  // The key of the position with side to move.
  HashKey keyFor(int side) const {
    return key ^ positionKeys[(side ? kBlackStateKeys : kStateKeys) + (castling | enPassant)];
  }
  // The key of the position with white to move and the depth key of side and depth: the score
  // table's key.
  HashKey depthKeyFor(int side, int depth) const {
    return key ^ positionKeys[kStateKeys + (castling | enPassant)] ^ positionKeys[kDepthKeys + 2 * depth + side];
  }

  // The kind of piece on a square, ENP when it is empty.
  int pieceOn(int s) const {
    Bitboard b = BIT[s];
    if (pieces[PAWN] & b) return PAWN;
    if (pieces[KNIGHT] & b) return KNIGHT;
    if (pieces[BISHOP] & b) return BISHOP;
    if (pieces[ROOK] & b) return ROOK;
    if (pieces[QUEEN] & b) return QUEEN;
    if (pieces[KING] & b) return KING;
    return ENP;
  }
  Bitboard occupied() const { return colors[WHITE] | colors[BLACK]; }

  // Makes m, a move of side c; unmakeMove takes it back. The side to move is the caller's.
  void makeMove(Move m, int c) {
    undo[gamePly & kRingMask] = {m, static_cast<std::int16_t>(material), static_cast<std::uint8_t>(fiftyMoveCount),
                                 static_cast<std::uint8_t>(castling >> kEnPassantBits),
                                 static_cast<std::uint8_t>(enPassant)};
    toggleMove(m, c);
  }
  void unmakeMove(Move m, int c) {
    const UndoRecord& u = undo[(gamePly - 1) & kRingMask];
    toggleMove(m, c);
    gamePly -= 2;  // toggleMove advanced it once more
    fiftyMoveCount = u.fiftyMoveCount;
    castling = u.castling << kEnPassantBits;
    enPassant = u.enPassant;
    material = u.material;
  }
  // The null move: the side passes, the en-passant square goes, the plies count on, as after any
  // move. Returns what unmakeNullMove needs back.
  int makeNullMove() {
    int ep = enPassant;
    enPassant = 0;
    gamePly++;
    fiftyMoveCount++;
    return ep;
  }
  void unmakeNullMove(int savedEnPassant) {
    enPassant = savedEnPassant;
    gamePly--;
    fiftyMoveCount--;
  }

  // Attack and pin queries.
  // Whether sq is attacked by the opponent of side, on the board occ (the occupied squares when not given).
  bool attacked(int sq, int side) const { return attacked(sq, side, occupied()); }
  bool attacked(int sq, int side, Bitboard occ) const {
    Bitboard enemy = colors[side ^ 1];
    if (pcaps[side][sq] & pieces[PAWN] & enemy) return true;
    if (nmoves[sq] & pieces[KNIGHT] & enemy) return true;
    if (kmoves[sq] & pieces[KING] & enemy) return true;
    Bitboard rq = (pieces[ROOK] | pieces[QUEEN]) & enemy;
    if (rankAtt(sq, occ) & rq) return true;
    if (fileAtt(sq, occ) & rq) return true;
    Bitboard bq = (pieces[BISHOP] | pieces[QUEEN]) & enemy;
    if (diag45Att(sq, occ) & bq) return true;
    if (diag135Att(sq, occ) & bq) return true;
    return false;
  }

  // Enemy knights, bishops, rooks and queens attacking sq.
  Bitboard pieceAttackers(int sq, int side) const {
    Bitboard enemy = colors[side ^ 1];
    Bitboard occ = occupied();
    return ((nmoves[sq] & pieces[KNIGHT]) | (rookAttacks(sq, occ) & (pieces[ROOK] | pieces[QUEEN])) |
            (bishopAttacks(sq, occ) & (pieces[BISHOP] | pieces[QUEEN]))) &
           enemy;
  }

  // Enemy pawns, knights, bishops, rooks and queens attacking sq (never the king).
  Bitboard attackers(int sq, int side) const {
    return (pcaps[side][sq] & pieces[PAWN] & colors[side ^ 1]) | pieceAttackers(sq, side);
  }

  // The pieces of pinnerSide's opponent pinned to the king on kingSq by pinnerSide's sliders.
  Bitboard pinnedPieces(int kingSq, int pinnerSide) const {
    Bitboard occ = occupied();
    Bitboard pinners = colors[pinnerSide];
    Bitboard own = colors[pinnerSide ^ 1];
    Bitboard result = 0;
    // Only a slider on one of the king's lines can pin; most often none is.
    Bitboard r = (pieces[ROOK] | pieces[QUEEN]) & pinners;
    if (r & rookLines(kingSq)) {
      r &= rayXray(RankAttacks, kingSq, occ) | rayXray(FileAttacks, kingSq, occ);
      Bitboard ka = rookAttacks(kingSq, occ) & own;
      while (r) result |= ka & rookAttacks(popLsb(r), occ);
    }
    Bitboard b = (pieces[BISHOP] | pieces[QUEEN]) & pinners;
    if (b & bishopLines(kingSq)) {
      b &= rayXray(DiagonalAttacks, kingSq, occ) | rayXray(AntiDiagonalAttacks, kingSq, occ);
      Bitboard ka = bishopAttacks(kingSq, occ) & own;
      while (b) result |= ka & bishopAttacks(popLsb(b), occ);
    }
    return result;
  }
  Bitboard pinnedOf(int side) const { return pinnedPieces(kingSquare[side], side ^ 1); }

  Bitboard checkersOf(int side) const { return attackers(kingSquare[side], side); }

  // Legal move generation (board/movegen.cpp). All legal moves, with check evasions when
  // checkers is not empty; the captures and queen promotions for quiescence (all check evasions
  // when in check); the check evasions alone.
  void generateMoves(Bitboard checkers, int side, MoveList& list) const;
  void generateCaptures(Bitboard checkers, int side, MoveList& list) const;
  // The same with the pieces of side pinned to its king already known.
  void generateCaptures(Bitboard checkers, int side, MoveList& list, Bitboard pinned) const;
  void generateCheckEvasions(Bitboard checkers, Bitboard notPinned, int side, MoveList& list) const;
  // The number of legal moves generateMoves would list, without listing them (perft's last ply).
  int countMoves(Bitboard checkers, int side) const;

  // True when m is a legal move of side here (the generator's word for it, capture and
  // promotion codes included): the test of a move that comes from elsewhere, as from a table
  // another search thread writes to.
  bool isLegalMove(Move m, int side);

  // True when no sequence of legal moves can end in mate: bare kings, a single knight or bishop
  // against the bare king, or only bishops (of either side) all on squares of one colour. With
  // any other minor pieces, one on each side included, a mate can still happen, if only with the
  // help of the mated side.
  bool deadPosition() const {
    if (pieces[PAWN] | pieces[ROOK] | pieces[QUEEN]) return false;
    Bitboard minors = pieces[KNIGHT] | pieces[BISHOP];
    if (bitcnt(minors) <= 1) return true;
    if (pieces[KNIGHT]) return false;
    return (minors & kDarkSquares) == 0 || (minors & ~kDarkSquares) == 0;
  }

  // True when side, in check from checkers, has no legal move; the moves go to list.
  bool isMated(Bitboard checkers, int side, MoveList& list) const {
    generateMoves(checkers, side, list);
    return list.size == 0;
  }

  // Draws by repetition (reps earlier occurrences of key in the record), the fifty-move rule and
  // insufficient material.
  Draw isDraw(HashKey k, int reps) const {
    // Repetitions need four plies without a capture or a pawn move.
    if (fiftyMoveCount <= 3) return deadPosition() ? Draw::Material : Draw::None;
    if (fiftyMoveCount >= kFiftyPlies) return Draw::Fifty;
    int found = 0;
    for (int back = 2; back <= fiftyMoveCount; back++) {
      if (keyHistory[(gamePly - back) & kRingMask] == k && ++found == reps) return Draw::Repetition;
    }
    return Draw::None;
  }

  // The game record. Its plies are counted from the start of the game (the move number is
  // gamePly / 2 + 1); the ring holds the last kRingSize of them, less the plies a search writes
  // ahead of the game and the fifty plies of history that repetition detection reads, so
  // take-backs reach kTakeBackReach plies behind the furthest ply the game has reached, and
  // never behind the set-up position.
  static constexpr int kTakeBackReach = kRingSize - kMaxPly - kFiftyPlies;
  // Starts the record at this position, set up at the given game ply.
  void startRecord(int setupAt);
  // Makes a game move for the side to move and records it.
  void recordMove(Move m);
  // Takes back the last move of the record.
  void undoMove();
  // How many plies the record can take back.
  int takeBackLimit() const;

 private:
  [[gnu::always_inline]] void toggleMove(Move m, int c) {
    int from = m.from(), to = m.to(), piece = m.piece(), captured = m.captured();
    Bitboard fromTo = BIT[from] | BIT[to];
    colors[c] ^= fromTo;
    pieces[piece] ^= fromTo;
    key ^= pieceKey(c, piece, from) ^ pieceKey(c, piece, to);
    enPassant = 0;
    gamePly++;
    fiftyMoveCount++;
    if (captured) {
      int s = to, t = captured;
      if (captured == ENP) {
        s = (to & 7) | (from & 56);
        t = PAWN;
      }
      if (captured == ROOK && castling) castling &= castlingTable.kept[to];
      pieces[t] ^= BIT[s];
      colors[c ^ 1] ^= BIT[s];
      key ^= pieceKey(c ^ 1, t, s);
      fiftyMoveCount = 0;
      material += c ? -pval[t] : pval[t];
    }
    if (piece == PAWN) {
      if (!((from ^ to) & 8)) {
        enPassant = from ^ 24;  // a double step: the square passed over
      } else if ((to & 56) == 0 || (to & 56) == 56) {
        int p = m.promotion();
        pieces[PAWN] ^= BIT[to];
        pieces[p] ^= BIT[to];
        key ^= pieceKey(c, PAWN, to) ^ pieceKey(c, p, to);
        material += c ? 100 - pval[p] : pval[p] - 100;
      }
      fiftyMoveCount = 0;
    } else if (piece == KING) {
      if (m.promotion()) {
        toggleChess960Castling(m, c);
        return;
      }
      kingSquare[c] = kingSquare[c] == from ? to : from;
      castling &= ~castlingRightsOf(c);
      if (((from ^ to) & 3) == 2) {
        const CastlingRule& r = castlingByKingTo(to);  // the move's to: made and taken back alike
        Bitboard rb = BIT[r.rookFrom] | BIT[r.rookTo];
        colors[c] ^= rb;
        pieces[ROOK] ^= rb;
        key ^= pieceKey(c, ROOK, r.rookFrom) ^ pieceKey(c, ROOK, r.rookTo);
      }
    } else if (piece == ROOK && castling) {
      castling &= castlingTable.kept[from];
    }
  }
  // The rest of a Chess960 castling once toggleMove has moved the king from its square to the
  // rook's: the king and the rook to their castled squares (made and taken back alike). Out of
  // line (board/position.cpp), so that makeMove and unmakeMove stay small enough to be inlined
  // into the search of standard chess.
  [[gnu::cold, gnu::noinline]] void toggleChess960Castling(Move m, int c);
};

// The counts of leaf positions depth plies below pos for side to move (board/perft.cpp).
std::uint64_t perft(Position& pos, int depth, int side);

}  // namespace quandrel
