/*
 * Runs a fixed list of chess positions through the thread pool one after another, adding up the
 * nodes searched and timing the whole run. The searches share one pool whose memory is cleared
 * only before the first, so what one position leaves there can affect the next. The total
 * therefore belongs to this list in this order, at one depth.
 */
#include "search/bench.h"

#include <cstring>

#include "board/fen.h"
#include "search/threads.h"

namespace quandrel {

// Adding, removing, editing or reordering entries changes the node total, and the index passed to
// perPosition is the place in this list.
const char* const benchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 1 3",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PB3PPP/2RQ1RK1 w - - 0 12",
    "r2q1rk1/ppp2ppp/2n1bn2/2b1p3/3pP3/3P1NPP/PPP1NPB1/R1BQ1RK1 b - - 0 9",
    "rnb2k1r/pp1Pbppp/2p5/q7/2B5/8/PPPQNnPP/RNB1K2R w KQ - 3 9",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1",
    "3r1rk1/p4ppp/2p5/1pq1p3/4Pn2/1PN2Q2/P1P2PPP/3R1RK1 b - - 0 21",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "4r1k1/r1q2ppp/ppp2n2/4P3/5Rb1/1N1BQ3/PPP3PP/R5K1 w - - 1 17",
    "2rqkb1r/ppp2p2/2npb1p1/1N1Nn2p/2P1PP2/8/PP2B1PP/R1BQK2R b KQ - 0 11",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w - - 1 16",
    "3r1rk1/4qp1p/p1n1p1p1/1p6/3Pn3/P1P2N2/1BQ2PPP/R3R1K1 w - - 0 20",
    "6k1/5pp1/p3p2p/P2pP3/1P1P4/4BP2/5KPP/8 w - - 0 40",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/k1P5/8/1K6/8/8/8/8 w - - 0 1",
    "8/5pk1/6p1/8/3R4/6P1/5PK1/1r6 w - - 0 30",
    "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - - 0 1",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - - 0 1",
    "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
    "5k2/8/8/8/8/8/8/4K2Q w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r3k3/1K6/8/8/8/8/8/8 w q - 0 1",
    "8/8/8/2k5/2pP4/8/B7/4K3 b - d3 0 3",
    "3k4/3pp3/8/8/8/8/3PP3/3K4 w - - 0 1",
    "2k5/8/8/8/8/8/6p1/4K2R b K - 0 1",
    "6kq/8/8/8/8/8/8/7K w - - 0 1",
};
// Worked out here because bench.h declares the array without a size, so sizeof cannot count its
// entries elsewhere.
const int benchPositionCount = sizeof benchPositions / sizeof benchPositions[0];

BenchResult runBench(ThreadPool& pool, int depth, BenchLine perPosition) {
  pool.clearMemory();
  SearchHost host;  // the wall clock, no input, no output
  BenchResult result;
  // Read after clearMemory, so the clearing is not part of the reported time.
  std::int64_t start = host.nowMs();
  Position pos;
  for (int p = 0; p < benchPositionCount; p++) {
    setBoardFromFen(pos, benchPositions[p]);
    SearchLimits limits;
    limits.depth = depth;
    limits.start = host.nowMs();
    // A quarter of the 64-bit maximum is out of reach for a clock in milliseconds, yet adding a
    // start time to it cannot overflow. Depth, not time, is thus what bounds the search.
    limits.soft = limits.hard = INT64_MAX / 4;
    limits.readsInput = false;
    SearchOutcome outcome = pool.think(pos, limits, host);
    std::uint64_t n = static_cast<std::uint64_t>(pool.nodesSearched());
    // Added per position, so the pool's count must cover the latest think alone.
    result.nodes += n;
    if (perPosition) perPosition(p, outcome.best, outcome.score, n);
  }
  // Includes the time spent in the perPosition calls.
  result.ms = host.nowMs() - start;
  return result;
}

}  // namespace quandrel
