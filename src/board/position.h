// The single position of the engine and the routines that make and unmake moves.
#pragma once

#include "board/bitboard.h"

namespace quandrel {

// The ring of the last kRingSize plies of the game and the search: mstack holds what
// unmakeMove restores, hstack the position keys for repetition detection. count holds the
// ring index in its low 10 bits and the fifty-move count above them.
inline constexpr int kRingSize = 1024;
inline constexpr int kRingMask = kRingSize - 1;

// count after one more ply: the ring index wraps around without carrying into the fifty-move count.
constexpr int nextCount(int c) { return (c & ~kRingMask) + kRingSize + ((c + 1) & kRingMask); }

inline constexpr int pval[8] = {0, 100, 290, 0, 100, 310, 500, 950};
// The undo record keeps mat + kMaterialBias in 15 bits.
inline constexpr int kMaterialBias = 16384;

// The plies a search reaches from its root: the rows of the move lists.
inline constexpr int kSearchPlies = 64;

// The most moves a side can have with at most kMaxPiecesPerSide pieces: a queen reaches at
// most 27 squares (a pawn makes at most 12 moves with its promotions), the king 8 and
// castles twice. No list can be written past, whatever the position.
inline constexpr int kMaxQueenMoves = 27, kMaxKingMoves = 8 + 2;
inline constexpr int kMaxMoves = (kMaxPiecesPerSide - 1) * kMaxQueenMoves + kMaxKingMoves;

// What isDraw finds.
enum : int { DRAW_NONE = 0, DRAW_REPETITION = 1, DRAW_FIFTY = 2, DRAW_MATERIAL = 3 };

// The squares of a1's colour.
inline constexpr Bitboard kDarkSquares = 0xAA55AA55AA55AA55ULL;

// A position with its ring of earlier plies and the move lists of the plies searched from it:
// what one search works on. The game's position is one of them (game below); every search
// thread owns one.
struct Board {
  Bitboard pieceb[8];
  Bitboard colorb[2];
  int kingpos[2];
  int onmove;
  int flags;
  int count;
  int mat;
  HashKey hashb;
  std::uint64_t mstack[kRingSize];
  HashKey hstack[kRingSize];
  Move movelist[kSearchPlies][kMaxMoves];
  int movenum[kSearchPlies];
  int evalCount;  // evaluations made on this board

  // This board becomes a copy of the position and the ring of b (not of its move lists).
  void copyPosition(const Board& b);

  int ENPASS() const { return flags & 63; }
  int CASTLE() const { return flags & 960; }
  int COUNT() const { return count & 1023; }
  HashKey HASHP(int side) const { return hashb ^ hashxor[2048 * side + 1024 + flags]; }
  HashKey HASHB(int side, int depth) const { return hashb ^ hashxor[1024 + flags] ^ hashxor[2048 + 2 * depth + side]; }

  // The kind of piece on a square, 4 when it is empty.
  int identPiece(int s) const {
    Bitboard b = BIT[s];
    if (pieceb[PAWN] & b) return PAWN;
    if (pieceb[KNIGHT] & b) return KNIGHT;
    if (pieceb[BISHOP] & b) return BISHOP;
    if (pieceb[ROOK] & b) return ROOK;
    if (pieceb[QUEEN] & b) return QUEEN;
    if (pieceb[KING] & b) return KING;
    return ENP;
  }

  [[gnu::always_inline]] void toggleMove(Move m, int c) {
    int from = FROM(m), to = TO(m), piece = PIECE(m), captured = CAP(m);
    Bitboard fromTo = BIT[from] | BIT[to];
    colorb[c] ^= fromTo;
    pieceb[piece] ^= fromTo;
    hashb ^= hashxor[512 * c + 64 * piece + from] ^ hashxor[512 * c + 64 * piece + to];
    flags &= 0x3c0;
    int f = flags;
    count = nextCount(count);
    if (captured) {
      int s = to, t = captured;
      if (captured == ENP) {
        s = (to & 7) | (from & 56);
        t = PAWN;
      }
      if (captured == ROOK && f) flags = f & crevoke[to];
      pieceb[t] ^= BIT[s];
      colorb[c ^ 1] ^= BIT[s];
      hashb ^= hashxor[512 * (c ^ 1) + 64 * t + s];
      count &= 1023;
      mat += c ? -pval[t] : pval[t];
    }
    if (piece == PAWN) {
      if (!((from ^ to) & 8)) {
        flags |= from ^ 24;
      } else if ((to & 56) == 0 || (to & 56) == 56) {
        int p = PROM(m);
        pieceb[PAWN] ^= BIT[to];
        pieceb[p] ^= BIT[to];
        hashb ^= hashxor[512 * c + 64 + to] ^ hashxor[512 * c + 64 * p + to];
        mat += c ? 100 - pval[p] : pval[p] - 100;
      }
      count &= 1023;
    } else if (piece == KING) {
      kingpos[c] = kingpos[c] == from ? to : from;
      flags &= ~(0x140 << c);
      if (((from ^ to) & 3) == 2) {
        int rf, rt;
        if (to == 6)
          rf = 7, rt = 5;
        else if (to == 2)
          rf = 0, rt = 3;
        else if (to == 62)
          rf = 63, rt = 61;
        else
          rf = 56, rt = 59;
        Bitboard rb = BIT[rf] | BIT[rt];
        colorb[c] ^= rb;
        pieceb[ROOK] ^= rb;
        hashb ^= hashxor[512 * c + 384 + rf] ^ hashxor[512 * c + 384 + rt];
      }
    } else if (piece == ROOK && flags) {
      flags &= crevoke[from];
    }
  }

  void makeMove(Move m, int c) {
    mstack[count & 1023] = static_cast<std::uint64_t>(count) | (static_cast<std::uint64_t>(flags) << 17) |
                           (static_cast<std::uint64_t>(mat + kMaterialBias) << 27) |
                           (static_cast<std::uint64_t>(m) << 42);
    toggleMove(m, c);
  }

  void unmakeMove(Move m, int c) {
    std::uint64_t e = mstack[(count - 1) & kRingMask];
    toggleMove(m, c);
    count = static_cast<int>(e & 0x1ffff);
    flags = static_cast<int>((e >> 17) & 0x3ff);
    mat = static_cast<int>((e >> 27) & 0x7fff) - kMaterialBias;
  }

  // Lookups against the board's occupancy.
  Bitboard BOARD() const { return colorb[0] | colorb[1]; }
  Bitboard RATT1(int s) const { return rankAtt(s, BOARD()); }
  Bitboard RATT2(int s) const { return fileAtt(s, BOARD()); }
  Bitboard BATT3(int s) const { return diag45Att(s, BOARD()); }
  Bitboard BATT4(int s) const { return diag135Att(s, BOARD()); }
  Bitboard RXRAY1(int s) const { return rayXray(RankAttacks, s, BOARD()); }
  Bitboard RXRAY2(int s) const { return rayXray(FileAttacks, s, BOARD()); }
  Bitboard BXRAY3(int s) const { return rayXray(DiagonalAttacks, s, BOARD()); }
  Bitboard BXRAY4(int s) const { return rayXray(AntiDiagonalAttacks, s, BOARD()); }

  // Attack and pin queries.
  bool attacked(int sq, int side) const {
    Bitboard enemy = colorb[side ^ 1];
    Bitboard occ = colorb[0] | colorb[1];
    if (pcaps[side][sq] & pieceb[PAWN] & enemy) return true;
    if (nmoves[sq] & pieceb[KNIGHT] & enemy) return true;
    if (kmoves[sq] & pieceb[KING] & enemy) return true;
    Bitboard rq = (pieceb[ROOK] | pieceb[QUEEN]) & enemy;
    if (rankAtt(sq, occ) & rq) return true;
    if (fileAtt(sq, occ) & rq) return true;
    Bitboard bq = (pieceb[BISHOP] | pieceb[QUEEN]) & enemy;
    if (diag45Att(sq, occ) & bq) return true;
    if (diag135Att(sq, occ) & bq) return true;
    return false;
  }

  // Enemy knights, bishops, rooks and queens attacking sq.
  Bitboard reach(int sq, int side) const {
    Bitboard enemy = colorb[side ^ 1];
    Bitboard occ = colorb[0] | colorb[1];
    return ((nmoves[sq] & pieceb[KNIGHT]) | (rookAttacks(sq, occ) & (pieceb[ROOK] | pieceb[QUEEN])) |
            (bishopAttacks(sq, occ) & (pieceb[BISHOP] | pieceb[QUEEN]))) &
           enemy;
  }

  // Enemy pawns, knights, bishops, rooks and queens attacking sq (never the king).
  Bitboard battacked(int sq, int side) const {
    return (pcaps[side][sq] & pieceb[PAWN] & colorb[side ^ 1]) | reach(sq, side);
  }

  Bitboard pinnedPieces(int kingSq, int pinnerSide) const {
    Bitboard occ = colorb[0] | colorb[1];
    Bitboard pinners = colorb[pinnerSide];
    Bitboard own = colorb[pinnerSide ^ 1];
    Bitboard result = 0;
    // Only a slider on one of the king's lines can pin; most often none is.
    Bitboard r = (pieceb[ROOK] | pieceb[QUEEN]) & pinners;
    if (r & rookLines(kingSq)) {
      r &= rayXray(RankAttacks, kingSq, occ) | rayXray(FileAttacks, kingSq, occ);
      Bitboard ka = rookAttacks(kingSq, occ) & own;
      while (r) result |= ka & rookAttacks(popLsb(r), occ);
    }
    Bitboard b = (pieceb[BISHOP] | pieceb[QUEEN]) & pinners;
    if (b & bishopLines(kingSq)) {
      b &= rayXray(DiagonalAttacks, kingSq, occ) | rayXray(AntiDiagonalAttacks, kingSq, occ);
      Bitboard ka = bishopAttacks(kingSq, occ) & own;
      while (b) result |= ka & bishopAttacks(popLsb(b), occ);
    }
    return result;
  }

  Bitboard checkersOf(int side) const { return battacked(kingpos[side], side); }

  // Legal move generation into the list of ply (board/movegen.cpp). All legal moves, with
  // check evasions when checkers is not empty; the captures and queen promotions for
  // quiescence (all check evasions when in check); the check evasions.
  void generateMoves(Bitboard checkers, int side, int ply);
  void generateCaps(Bitboard checkers, int side, int ply);
  // The same with the pieces of side pinned to its king already known.
  void generateCaps(Bitboard checkers, int side, int ply, Bitboard pinned);
  // The number of legal moves generateMoves would list, without listing them (perft's last
  // ply): movenum[ply] holds it, movelist[ply] is left as it was.
  int countMoves(Bitboard checkers, int side, int ply);
  void generateCheckEsc(Bitboard checkers, Bitboard notPinned, int side, int ply);

  // True when no sequence of legal moves can end in mate: bare kings, a single knight or bishop
  // against the bare king, or only bishops (of either side) all on squares of one colour. With
  // any other minor pieces, one on each side included, a mate can still happen, if only with the
  // help of the mated side.
  bool deadPosition() const {
    if (pieceb[PAWN] | pieceb[ROOK] | pieceb[QUEEN]) return false;
    Bitboard minors = pieceb[KNIGHT] | pieceb[BISHOP];
    if (bitcnt(minors) <= 1) return true;
    if (pieceb[KNIGHT]) return false;
    return (minors & kDarkSquares) == 0 || (minors & ~kDarkSquares) == 0;
  }

  // True when side, in check from checkers, has no legal move; the moves go to the list of ply.
  bool isMated(Bitboard checkers, int side, int ply) {
    generateMoves(checkers, side, ply);
    return movenum[ply] == 0;
  }

  // Draws by repetition (reps earlier occurrences of key in the ring), the fifty-move rule and
  // insufficient material.
  int isDraw(HashKey key, int reps) const {
    int c = count;
    if (c <= 4095) return deadPosition() ? DRAW_MATERIAL : DRAW_NONE;
    if (c > 102399) return DRAW_FIFTY;
    int index = c & kRingMask, fifty = c >> 10;
    int found = 0;
    for (int back = 2; back <= fifty; back++) {
      if (hstack[(index - back) & kRingMask] == key && ++found == reps) return DRAW_REPETITION;
    }
    return 0;
  }

  // True when m is a legal move of side here (the generator's word for it, capture and
  // promotion codes included): the test of a move that comes from elsewhere, as from a table
  // another search thread writes to.
  bool isLegalMove(Move m, int side);

 private:
  // The parts of the move generator (board/movegen.cpp). It either lists the moves (kCount
  // false) or, for perft's last ply, only counts them.
  template <bool kCount>
  void add(int ply, Move m);
  template <bool kCount = false>
  void registerCaps(int ply, Move base, Bitboard targets);
  template <bool kCount = false>
  void registerMoves(int ply, Move base, Bitboard captures, Bitboard quiets);
  template <bool kCount>
  void registerProms(int ply, int from, int side, Bitboard captures, Bitboard quiets);
  template <bool kCount = false>
  void registerKing(int ply, Move base, Bitboard captures, Bitboard quiets, int side);
  bool enPassantAllowed(int s, int e, int k, Bitboard occ, Bitboard enemy) const;
  Bitboard pinnedEnPassant(int side) const;
  Bitboard pinLineAttacks(int s, int k, Bitboard occ) const;
  template <bool kCount>
  void addCastling(int ply, int s, int side, Bitboard occ);
  template <bool kCount>
  void checkEvasions(Bitboard checkers, Bitboard notPinned, int side, int ply);
  template <bool kCaptures, bool kCount>
  void generate(Bitboard checkers, int side, int ply, Bitboard pinned);
  Bitboard pinnedOf(int side) const { return pinnedPieces(kingpos[side], side ^ 1); }
};

// The game's position. The engine's main search thread searches it in place, so that object
// is defined with that thread, by the layer that runs the searches.
extern Board& game;

// The game's position under the names the protocol, the tools and the tests use.
inline auto& pieceb = game.pieceb;
inline auto& colorb = game.colorb;
inline auto& kingpos = game.kingpos;
inline auto& onmove = game.onmove;
inline auto& flags = game.flags;
inline auto& count = game.count;
inline auto& mat = game.mat;
inline auto& hashb = game.hashb;
inline auto& mstack = game.mstack;
inline auto& hstack = game.hstack;

inline int ENPASS() { return game.ENPASS(); }
inline int CASTLE() { return game.CASTLE(); }
inline int COUNT() { return game.COUNT(); }
inline HashKey HASHP(int side) { return game.HASHP(side); }
inline HashKey HASHB(int side, int depth) { return game.HASHB(side, depth); }
inline int identPiece(int s) { return game.identPiece(s); }
inline void toggleMove(Move m, int c) { game.toggleMove(m, c); }
inline void makeMove(Move m, int c) { game.makeMove(m, c); }
inline void unmakeMove(Move m, int c) { game.unmakeMove(m, c); }
inline Bitboard BOARD() { return game.BOARD(); }
inline Bitboard RATT1(int s) { return game.RATT1(s); }
inline Bitboard RATT2(int s) { return game.RATT2(s); }
inline Bitboard BATT3(int s) { return game.BATT3(s); }
inline Bitboard BATT4(int s) { return game.BATT4(s); }
inline Bitboard RXRAY1(int s) { return game.RXRAY1(s); }
inline Bitboard RXRAY2(int s) { return game.RXRAY2(s); }
inline Bitboard BXRAY3(int s) { return game.BXRAY3(s); }
inline Bitboard BXRAY4(int s) { return game.BXRAY4(s); }

// The game record. The plies of the game are counted from the start of the game (the
// move number is gamePly / 2 + 1); the ring holds the last kRingSize of them, less the
// plies a search writes ahead of the game and the fifty plies of history that repetition
// detection reads, so take-backs reach kTakeBackReach plies behind the furthest ply the
// game has reached (recordTop), and never behind the set-up position (setupPly).
inline constexpr int kFiftyPlies = 100;
inline constexpr int kTakeBackReach = kRingSize - kSearchPlies - kFiftyPlies;
extern int gamePly;
extern int setupPly;
extern int recordTop;

// Starts the record at a set-up position (the current one, at the given game ply).
void startRecord(int ply);

// Makes a game move for the side to move and records it.
void recordMove(Move m);

// Takes back the last move of the game record.
void undoMove();

// How many plies the record can take back.
int takeBackLimit();

}  // namespace quandrel
