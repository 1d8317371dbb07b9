// The move word, the position fields, and making and unmaking moves.
#include <gtest/gtest.h>

#include "board_testutil.h"
#include "engine/game.h"

using namespace quandrel;
using namespace quandrel::testutil;

namespace {

// Drives the shared game object through set-up, generation, lookup, making and taking back, and
// compares its fields with hand-written values, with values recomputed from the pieces, or with a
// Snapshot taken earlier. Moves are found by their text in the list generated last, so generation
// for the side to move has to come before a lookup. makeMove and unmakeMove are handed the side
// and the tests set sideToMove around them, while doMove, recordMove and undoMove switch it
// themselves. The last tests play past the ring's wrap point to check take-backs, the fifty-move
// count and repetition.
TEST(MoveWord, Accessors) {
  // The constructor takes from, to, piece, side, captured and promotion in that order, so ROOK is
  // the piece taken and KNIGHT the one promoted to. Squares count from a1 = 0 rank by rank: g7 is
  // 6 * 8 + 6 = 54 and h8 is 63.
  Move m = Move(54, 63, PAWN, WHITE, ROOK, KNIGHT);
  EXPECT_EQ(m.from(), 54);
  EXPECT_EQ(m.to(), 63);
  EXPECT_EQ(m.promotion(), 2);
  EXPECT_EQ(m.piece(), 1);
  EXPECT_EQ(m.side(), 0);
  EXPECT_EQ(m.captured(), 6);
  EXPECT_TRUE(m.wellFormed());
  // Each field holds its largest value here. The word has to pass wellFormed and survive the round
  // trip through bits(), while the next higher number has to be refused.
  Move all = Move(63, 63, 7, 1, 7, 7);
  EXPECT_TRUE(all.wellFormed());
  EXPECT_EQ(Move::fromBits(all.bits()), all);
  EXPECT_FALSE(Move::fromBits(all.bits() + 1).wellFormed());
}

// The words the generator produces for the special moves.
struct WordCase {
  const char* what;
  const char* fen;
  const char* move;
  // The promotion stands before the piece here but last in the Move constructor. All six are int,
  // so swapping two of them would still compile.
  int from, to, prom, piece, onmv, cap;
};

// Compares whole move words, so one wrong field is enough to fail the row. A failed ASSERT leaves
// this helper only, and the calling loop goes on with the next row.
void checkGeneratedWordFields(const WordCase& c) {
  movesOf(c.fen);
  Move m = findMove(c.move);
  ASSERT_NE(m, kNoMove) << c.move;
  EXPECT_EQ(m, Move(c.from, c.to, c.piece, c.onmv, c.cap, c.prom)) << c.what;
}

// En passant carries captured code 4, the code pieceOn gives for an empty square, while quiet
// moves and castling carry 0. Castling is written as the king's own move: e1g1 goes from 4 to 6
// with piece 3. In the first row e5 is 4 * 8 + 4 = 36 and d6 is 5 * 8 + 3 = 43.
const WordCase kGeneratedWordCases[] = {
    WordCase{"en passant e5d6", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", 36, 43, 0, 1, 0, 4},
    WordCase{"white castles king side", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 4, 6, 0, 3, 0, 0},
    WordCase{"black castles queen side", "r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", 60, 58, 0, 3, 1, 0},
    WordCase{"g7 takes a rook on h8 and promotes to a knight", "4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1", "g7h8n", 54, 63, 2,
             1, 0, 6},
    WordCase{"black pawn promotes to a bishop by a push", "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1b", 8, 0, 5, 1, 1, 0},
    WordCase{"black knight takes a queen", "4k3/8/8/8/8/2n5/8/3QK3 b - - 0 1", "c3d1", 18, 3, 0, 2, 1, 7}};

TEST(GeneratedWord, Fields) {
  for (const auto& c : kGeneratedWordCases) {
    SCOPED_TRACE(c.what);
    checkGeneratedWordFields(c);
  }
}

// The code is the same for both colours, so e1 and e8 both give 3. An empty square such as e4
// gives 4, not 0, which matters to code that tests for emptiness.
TEST(Position, IdentPiece) {
  ASSERT_TRUE(game.setUp(sfen));
  EXPECT_EQ(game.position.pieceOn(sq("e4")), 4);
  EXPECT_EQ(game.position.pieceOn(sq("e1")), 3);
  EXPECT_EQ(game.position.pieceOn(sq("e8")), 3);
  EXPECT_EQ(game.position.pieceOn(sq("a1")), 6);
  EXPECT_EQ(game.position.pieceOn(sq("b8")), 2);
  EXPECT_EQ(game.position.pieceOn(sq("c1")), 5);
  EXPECT_EQ(game.position.pieceOn(sq("d8")), 7);
  EXPECT_EQ(game.position.pieceOn(sq("h7")), 1);
}

TEST(Position, StartPositionFields) {
  ASSERT_TRUE(game.setUp(sfen));
  EXPECT_EQ(game.position.material, 0);
  EXPECT_EQ(game.position.castling, kAllCastling);
  // Zero means there is no en-passant square. It cannot be mistaken for a1, because a square
  // passed over by a double step lies on rank 3 or 6.
  EXPECT_EQ(game.position.enPassant, 0);
  EXPECT_EQ(game.position.fiftyMoveCount, 0);
  EXPECT_EQ(game.position.gamePly, 0);
  EXPECT_EQ(game.position.sideToMove, 0);
  EXPECT_EQ(game.position.kingSquare[0], 4);
  EXPECT_EQ(game.position.kingSquare[1], 60);
  // Bit 0 is a1, so White's men on ranks 1 and 2 fill the low 16 bits and Black's on ranks 7 and 8
  // the top 16.
  EXPECT_EQ(game.position.colors[WHITE], 0xFFFFULL);
  EXPECT_EQ(game.position.colors[BLACK], 0xFFFFULL << 48);
  EXPECT_EQ(game.position.pieces[PAWN], 0x00FF00000000FF00ULL);
  EXPECT_EQ(game.position.pieces[KNIGHT], squares("b1 g1 b8 g8"));
  EXPECT_EQ(game.position.pieces[BISHOP], squares("c1 f1 c8 f8"));
  EXPECT_EQ(game.position.pieces[ROOK], squares("a1 h1 a8 h8"));
  EXPECT_EQ(game.position.pieces[QUEEN], squares("d1 d8"));
  EXPECT_EQ(game.position.pieces[KING], squares("e1 e8"));
  // Codes 0 and 4 stand for no piece, so their boards have to stay empty.
  EXPECT_EQ(game.position.pieces[0] | game.position.pieces[4], 0u);
  EXPECT_EQ(game.position.key, hashFromScratch());
  EXPECT_EQ(invariantFault(), "");
}

// One move made on a position: the fields afterwards, then unmade.
struct MakeCase {
  const char* what;
  const char* fen;
  const char* move;
  int flagsAfter;
  // Counted from White's side: a white capture is positive and a black one negative.
  int matDelta;
  int fiftyAfter;
  const char* placement;  // FEN placement expected after the move
};

// The snapshot is taken after generation and before the move, so the last comparison shows that
// unmakeMove brings back what makeMove changed. The checks in between see the position while the
// move stands.
void checkMakeOneMoveFieldsAfterAndRestored(const MakeCase& c) {
  movesOf(c.fen);
  Move m = findMove(c.move);
  ASSERT_NE(m, kNoMove) << c.move;
  int side = game.position.sideToMove;
  Snapshot before = Snapshot::take();
  game.position.makeMove(m, side);
  // The two fields can share one expected number without losing anything: the rights are the bits
  // 64 to 512 and a square is below 64. After e2e4 with all rights this gives 960 + 20 = 980,
  // where 20 is e3.
  EXPECT_EQ(game.position.castling | game.position.enPassant, c.flagsAfter) << c.what;
  EXPECT_EQ(game.position.material - before.material, c.matDelta) << c.what;
  EXPECT_EQ(game.position.fiftyMoveCount, c.fiftyAfter) << c.what;
  EXPECT_EQ(game.position.gamePly, before.gamePly + 1) << c.what;
  // The other side has to be on move before the FEN is written and the invariants are checked;
  // line by line the field is set here, not left to makeMove.
  game.position.sideToMove = side ^ 1;
  std::string fen = fenOf(side ^ 1);
  // Only the text before the first space is compared, since the flags and the count have been
  // checked as numbers above.
  EXPECT_EQ(fen.substr(0, fen.find(' ')), c.placement) << c.what;
  EXPECT_EQ(invariantFault(), "") << c.what;
  // The mover goes back into the field before unmaking, or the snapshot would differ in the side
  // to move alone.
  game.position.sideToMove = side;
  game.position.unmakeMove(m, side);
  EXPECT_EQ(Snapshot::take(), before) << c.what;
}

// The rows show the value of each right: K is 64, k is 128, Q is 256 and q is 512, so a1a2 leaves
// 64 + 128 + 512 = 704. Pieces count 100 for a pawn, 290 for a knight and 500 for a rook. A queen
// promotion gains 850, the queen less the pawn, and b2a1q adds the rook taken, giving -(500 + 850)
// = -1350 for Black.
const MakeCase kMakeOneMoveCases[] = {
    MakeCase{"double step sets the square passed over, no pawn to take it",
             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 5 1", "e2e4", 960 | 20, 0, 0,
             "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"},
    MakeCase{"black double step", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "c7c5", 960 | 42, 0, 0,
             "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR"},
    MakeCase{"any other move clears the en-passant square",
             "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "g1f3", 960, 0, 1,
             "rnbqkbnr/ppp1pppp/8/3pP3/8/5N2/PPPP1PPP/RNBQKB1R"},
    MakeCase{"single pawn step clears it too and resets the count",
             "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 4 3", "a2a3", 960, 0, 0,
             "rnbqkbnr/ppp1pppp/8/3pP3/8/P7/1PPP1PPP/RNBQKBNR"},
    MakeCase{"en passant removes the pawn beside", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 9 3",
             "e5d6", 960, 100, 0, "rnbqkbnr/ppp1pppp/3P4/8/8/8/PPPP1PPP/RNBQKBNR"},
    MakeCase{"black en passant", "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3", "e4d3", 960, -100, 0,
             "rnbqkbnr/pppp1ppp/8/8/8/3p4/PPP1PPPP/RNBQKBNR"},
    MakeCase{"promotion to a knight taking a rook clears the rook's right", "r3k2r/6P1/8/8/8/8/8/4K3 w kq - 3 40",
             "g7h8n", 512, 500 + 290 - 100, 0, "r3k2N/8/8/8/8/8/8/4K3"},
    MakeCase{"promotion to a queen by a push", "4k3/1P6/8/8/8/8/8/4K3 w - - 7 40", "b7b8q", 0, 850, 0,
             "1Q2k3/8/8/8/8/8/8/4K3"},
    MakeCase{"black promotion taking the a1 rook", "4k3/8/8/8/8/8/1p6/R3K3 b Q - 0 1", "b2a1q", 0, -(500 + 850), 0,
             "4k3/8/8/8/8/8/8/q3K3"},
    MakeCase{"taking the rook on a1 clears white's queen-side right", "4k3/8/5b2/8/8/8/8/R3K2R b KQ - 2 1", "f6a1", 64,
             -500, 0, "4k3/8/8/8/8/8/8/b3K2R"},
    MakeCase{"a rook taking a rook: both corners lose their rights", "4k2r/8/8/8/8/8/8/4K2R w Kk - 2 1", "h1h8", 0, 500,
             0, "4k2R/8/8/8/8/8/8/4K3"},
    // Only taking a rook in its corner clears a right.
    MakeCase{"taking a knight on b1 changes no right", "4k3/8/8/5b2/8/8/8/RN2K3 b Q - 2 1", "f5b1", 256, -290, 0,
             "4k3/8/8/8/8/8/8/Rb2K3"},
    MakeCase{"taking a knight on g8 changes no right", "4k1nr/8/8/8/2B5/8/8/4K3 w k - 2 1", "c4g8", 128, 290, 0,
             "4k1Br/8/8/8/8/8/8/4K3"},
    MakeCase{"a rook leaving a1 clears the queen-side right", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a2", 704, 0, 1,
             "r3k2r/8/8/8/8/8/R7/4K2R"},
    MakeCase{"a rook leaving h8 clears black's king-side right", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h5", 832, 0,
             1, "r3k3/8/8/7r/8/8/8/R3K2R"},
    MakeCase{"a king move clears both rights of the mover", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", 640, 0, 1,
             "r3k2r/8/8/8/8/8/8/R4K1R"},
    MakeCase{"a black king move", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d8", 320, 0, 1, "r2k3r/8/8/8/8/8/8/R3K2R"},
    MakeCase{"white castles king side: rook h1 to f1, count not reset", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 20", "e1g1",
             640, 0, 8, "r3k2r/8/8/8/8/8/8/R4RK1"},
    MakeCase{"white castles queen side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 20", "e1c1", 640, 0, 8,
             "r3k2r/8/8/8/8/8/8/2KR3R"},
    MakeCase{"black castles king side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 20", "e8g8", 320, 0, 1,
             "r4rk1/8/8/8/8/8/8/R3K2R"},
    MakeCase{"black castles queen side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 20", "e8c8", 320, 0, 1,
             "2kr3r/8/8/8/8/8/8/R3K2R"},
    MakeCase{"a capture resets the fifty-move count", "4k3/8/8/3p4/8/8/8/3QK3 w - - 30 50", "d1d5", 0, 100, 0,
             "4k3/8/8/3Q4/8/8/8/4K3"}};

TEST(MakeOneMove, FieldsAfterAndRestored) {
  for (const auto& c : kMakeOneMoveCases) {
    SCOPED_TRACE(c.what);
    checkMakeOneMoveFieldsAfterAndRestored(c);
  }
}

// Two keys are told apart: the stored key follows the placement alone, while keyFor also takes in
// the side to move, the castling rights and the en-passant square.
TEST(PositionKey, DependsOnlyOnPlacement) {
  ASSERT_TRUE(game.setUp(sfen));
  HashKey start = game.position.key;
  HashKey startP = game.position.keyFor(WHITE);
  // Both knights go out and come back, so after four plies the placement, the rights and the side
  // to move are those of the start.
  const char* tour[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  int side = WHITE;
  for (const char* t : tour) {
    // The list for ply 0 has to be rebuilt for the side now on move, because findMove looks the
    // text up in it.
    game.position.generateMoves(game.position.checkersOf(side), side, plyList(0));
    Move m = findMove(t);
    ASSERT_NE(m, kNoMove) << t;
    game.position.makeMove(m, side);
    side ^= 1;
  }
  EXPECT_EQ(game.position.key, start);
  EXPECT_EQ(game.position.keyFor(WHITE), startP);

  // The same placement with another side to move, other rights or an en-passant square.
  const char* placement = "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR";
  // The first two differ in the en-passant square, the others in the rights or the side to move.
  // White's pawn on e5 can really take on d6, so the square matters to the position.
  const char* tails[] = {" w KQkq d6 0 3", " w KQkq - 0 3", " w Kk - 0 3", " b KQkq - 0 3", " w - - 0 3"};
  HashKey placementKey = 0;
  std::vector<HashKey> full;
  for (const char* tail : tails) {
    ASSERT_TRUE(game.setUp((std::string(placement) + tail).c_str()));
    // The first tail supplies the reference that the stored key of the later ones has to match.
    if (full.empty()) placementKey = game.position.key;
    EXPECT_EQ(game.position.key, placementKey) << tail;
    full.push_back(game.position.keyFor(game.position.sideToMove));
  }
  // Compares every pair once, ten pairs for five tails, so two differences that cancel each other
  // in the key would show.
  for (std::size_t i = 0; i < full.size(); i++)
    for (std::size_t j = i + 1; j < full.size(); j++) EXPECT_NE(full[i], full[j]) << tails[i] << " vs " << tails[j];
}

// Plays an en-passant capture and a castling move by each side, three moves that touch more than a
// from and a to square, and takes them back in reverse order.
TEST(UndoMove, RestoresTheGameMoveAndTheSideToMove) {
  // The game object is shared with the other tests, so the book's state is kept here and put back
  // at the end.
  int savedBook = game.book.open;
  ASSERT_TRUE(game.setUp("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 3 12"));
  Snapshot before = Snapshot::take();
  const char* played[] = {"e5d6", "e8c8", "e1g1"};
  std::vector<Snapshot> states;
  for (const char* t : played) {
    // states[i] is the position before played[i], which is why the loop below compares with
    // states[i] right after taking that move back.
    states.push_back(Snapshot::take());
    game.position.generateMoves(game.position.checkersOf(game.position.sideToMove), game.position.sideToMove,
                                plyList(0));
    Move m = findMove(t);
    ASSERT_NE(m, kNoMove) << t;
    int side = game.position.sideToMove;
    game.doMove(m);
    EXPECT_EQ(game.position.sideToMove, side ^ 1);
  }
  for (int i = 2; i >= 0; i--) {
    // No move is passed in: undoMove gets it from the game's own record, unlike unmakeMove.
    game.position.undoMove();
    EXPECT_EQ(Snapshot::take(), states[i]) << "after taking back " << played[i];
  }
  EXPECT_EQ(Snapshot::take(), before);
  game.book.open = savedBook;
}

// Every move of every position on random games: making it keeps the invariants (game.material and
// game.key equal their values recomputed from the pieces), unmaking restores every field,
// and the FEN of a position reached by moves sets up the same fields.
TEST(MakeUnmake, RandomGamesRestoreEveryField) {
  const char* starts[] = {sfen,
                          kKiwipete,
                          kPerft3,
                          kPerft4,
                          kPerft5,
                          kPerft6,
                          "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1",
                          "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 b - - 0 1",
                          "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4"};
  int made = 0;
  for (int si = 0; si < static_cast<int>(std::size(starts)); si++) {
    for (std::uint32_t walk = 0; walk < 12; walk++) {
      // The second argument is different for each pair of start and walk, because walk stays below
      // 1000: start 2 with walk 5 gives 2005.
      int played = randomWalk(starts[si], 1000 * si + walk, 60, [&](int side, int) {
        // An ASSERT in the lambda returns from this one call only, so it does not end the test by
        // itself.
        ASSERT_EQ(invariantFault(), "") << fenOf(side);
        Snapshot before = Snapshot::take();
        // The moves are held in a vector of their own, so the loop does not depend on the list
        // staying as it is while moves are made and unmade.
        std::vector<Move> moves = listMoves(0);
        for (Move m : moves) {
          game.position.makeMove(m, side);
          game.position.sideToMove = side ^ 1;
          std::string fault = invariantFault();
          ASSERT_EQ(fault, "") << moveText(m) << " from " << fenOf(side);
          game.position.sideToMove = side;
          game.position.unmakeMove(m, side);
          ASSERT_EQ(Snapshot::take(), before) << moveText(m);
          made++;
        }
        // The same position set up from its FEN.
        std::string fen = fenOf(side);
        Snapshot here = Snapshot::take();
        // This replaces the position in the middle of the walk. The comparison after it shows that
        // the fields are the same, so the walk goes on from where it was.
        ASSERT_TRUE(game.setUp(fen.c_str())) << fen;
        ASSERT_EQ(Snapshot::take(), here) << fen;
      });
      EXPECT_GT(played, 0);
    }
  }
  // Guards against passing with hardly anything tested: 9 starts with 12 walks are 108 walks, so
  // each has to try about 463 moves on average.
  EXPECT_GT(made, 50000);
}

}  // namespace

namespace {

// A game of rook moves on the back ranks (white over b1..h1, black over a8..f8).
std::string rookMove(int ply) {
  // White cycles through 7 squares and Black through 6. Ply 0 gives b1c1 and ply 1 gives a8b8; at
  // ply 12, n is 6 and the white rook returns with h1b1.
  static const char* const white[] = {"b1", "c1", "d1", "e1", "f1", "g1", "h1"};
  static const char* const black[] = {"a8", "b8", "c8", "d8", "e8", "f8"};
  int n = ply / 2;
  if (ply % 2 == 0) return std::string(white[n % 7]) + white[(n + 1) % 7];
  return std::string(black[n % 6]) + black[(n + 1) % 6];
}

// The legal move of the side to move with this text, 0 when there is none.
Move legalMove(const std::string& text) {
  // Generates afresh on each call, so the text is looked up among the moves of the current
  // position and not those of the ply before.
  game.position.generateMoves(game.position.checkersOf(game.position.sideToMove), game.position.sideToMove, plyList(0));
  return findMove(text);
}

// Take-backs reach kTakeBackReach plies behind the furthest ply, also across the ring's
// wrap point, and restore every field; the record counts every ply of the game.
TEST(GameRecord, TakeBacksReachAcrossTheRingsWrapPoint) {
  // More plies than the ring has places, so older entries are overwritten during the game.
  constexpr int kPlies = 1500;
  // The pawns block the files between the two back ranks, so the rooks neither meet nor give check
  // and each scripted move stays legal.
  ASSERT_TRUE(game.setUp("r6k/4pppp/8/8/8/8/PPPP4/KR6 w - - 0 1"));
  std::vector<Snapshot> states;
  for (int ply = 0; ply < kPlies; ply++) {
    states.push_back(Snapshot::take());
    Move m = legalMove(rookMove(ply));
    ASSERT_NE(m, kNoMove) << ply;
    game.position.recordMove(m);
  }
  EXPECT_EQ(game.position.gamePly, kPlies);
  // The count stops at kFiftyPlies although 1500 quiet plies were played. A take-back therefore
  // cannot find the earlier count by subtracting one.
  EXPECT_EQ(game.position.fiftyMoveCount, kFiftyPlies);
  ASSERT_EQ(game.position.takeBackLimit(), Position::kTakeBackReach);
  // Walks back from the last ply; states[ply] was saved before that ply was played. The final
  // round uses up the whole reach, so the limit is 0 afterwards.
  for (int ply = kPlies - 1; ply >= kPlies - Position::kTakeBackReach; ply--) {
    game.position.undoMove();
    ASSERT_EQ(Snapshot::take(), states[ply]) << ply;
  }
  EXPECT_EQ(game.position.takeBackLimit(), 0);
  // Moves played after the take-backs do not extend the reach behind the furthest ply.
  game.position.recordMove(legalMove(rookMove(game.position.gamePly)));
  // Only the move just played can be taken back; the older plies stay out of reach.
  EXPECT_EQ(game.position.takeBackLimit(), 1);
}

// Near the ring's wrap point the fifty-move count rises by one a ply, as anywhere.
TEST(GameRecord, FiftyMoveCountAtTheWrapPoint) {
  // Black to move at move 512 is ply 2 * 511 + 1 = 1023, so the next move crosses to 1024.
  ASSERT_TRUE(game.setUp("4k3/8/8/8/8/8/8/4K2R b - - 98 512"));
  EXPECT_EQ(game.position.gamePly, 1023);
  game.position.recordMove(legalMove("e8d8"));
  EXPECT_EQ(game.position.fiftyMoveCount, 99);
  EXPECT_EQ(game.position.gamePly / 2 + 1, 513);  // the move number
  // A count of 99 is not yet a draw; the rook move that follows brings it to 100.
  EXPECT_EQ(game.position.isDraw(game.position.keyFor(game.position.sideToMove), 2), Draw::None);
  game.position.recordMove(legalMove("h1h2"));
  EXPECT_EQ(game.position.isDraw(game.position.keyFor(game.position.sideToMove), 2), Draw::Fifty);
  EXPECT_EQ(invariantFault(), "");
}

// A repetition is found across the wrap point: Rf1 Kh7 Rg1 Kh8 twice from index 1020.
TEST(GameRecord, RepetitionAcrossTheWrapPoint) {
  // White to move at move 511 is ply 2 * 510 = 1020, so the repeated positions lie on both sides
  // of the wrap at 1024.
  ASSERT_TRUE(game.setUp("7k/8/8/8/8/8/8/K5R1 w - - 10 511"));
  const char* moves[] = {"g1f1", "h8h7", "f1g1", "h7h8", "g1f1", "h8h7", "f1g1"};
  for (const char* t : moves) {
    EXPECT_EQ(game.position.isDraw(game.position.keyFor(game.position.sideToMove), 2), Draw::None) << t;
    game.position.recordMove(legalMove(t));
  }
  // Here the position with the king on h7 and the rook on g1 has occurred twice, which is not
  // enough. The next move brings the starting position for the third time.
  EXPECT_EQ(game.position.isDraw(game.position.keyFor(game.position.sideToMove), 2), Draw::None);
  game.position.recordMove(legalMove("h7h8"));
  // The ply is now 1020 + 8 = 1028, so its place in the ring is a small number again.
  EXPECT_LT(game.position.gamePly & kRingMask, 8);  // the ring has wrapped
  EXPECT_EQ(game.position.isDraw(game.position.keyFor(game.position.sideToMove), 2), Draw::Repetition);
}

}  // namespace
