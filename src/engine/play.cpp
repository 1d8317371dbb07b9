// The engine's turn: the book or the search chooses the move, pondering and analysis decide
// what the search is for.
#include "board/position.h"
#include "engine/game.h"
#include "search/search.h"

namespace quandrel {

MoveDecision Game::decideMove(int depthLimit, const TimeBudget& budget, NodeCount nodeLimit, SearchHost& host,
                              const RootChoice& root) {
  threads.resetCounters();
  SearchLimits limits;
  limits.depth = depthLimit;
  limits.soft = budget.searchtime;
  limits.hard = budget.maxtime;
  limits.clock = budget.clock;
  limits.nodes = nodeLimit;
  limits.start = host.nowMs();
  host.refreshLimits(limits);  // pondering or analysing, as the protocol's modes are
  limits.root = root;
  // A Chess960 game is never played from the book.
  if (book.open && !limits.infinite && !position.chess960) {
    Move bookMove = bookChoice(static_cast<unsigned>(limits.start));
    if (bookMove && (root.moves.size == 0 || root.moves.contains(bookMove))) {
      threads.forgetRootMove();
      std::int64_t elapsed = host.nowMs() - limits.start;
      threads.setFinished(0, elapsed);
      return {bookMove, true, 0, 0, elapsed};
    }
  }
  if (strength.limited && !limits.infinite && root.mate == 0) return decideWeaker(limits, host);
  SearchOutcome s = threads.think(position, limits, host);
  return {s.best, false, s.depth, s.score, s.elapsed};
}

MoveDecision Game::decideWeaker(SearchLimits limits, SearchHost& host) {
  StrengthPlan plan = strengthPlan(strength.elo);
  // The budget counts the main thread's nodes; the helpers search about as many each.
  plan.nodes /= static_cast<NodeCount>(threads.threads());
  limits.nodes = limits.nodes && limits.nodes < plan.nodes ? limits.nodes : plan.nodes;
  limits.depth = limits.depth < plan.depth ? limits.depth : plan.depth;
  int shown = limits.root.multiPv;
  if (limits.root.multiPv < plan.candidates) limits.root.multiPv = plan.candidates;
  StrengthHost weighing(host, shown);
  SearchOutcome s = threads.think(position, limits, weighing);
  if (weighing.lineCount() == 0) return {s.best, false, s.depth, s.score, s.elapsed};
  const CandidateLine& line = weighing.lines()[strength.choose(weighing.lines(), weighing.lineCount(), plan)];
  // The line played is the principal variation (its second move is the one pondered on).
  threads.playLine(line.pv, line.length);
  MoveDecision d{line.pv[0], false, s.depth, line.score, s.elapsed, true};
  for (int i = 0; i < line.length; i++) d.line[i] = line.pv[i];
  d.lineLength = line.length;
  return d;
}

Move Game::legalPvMove(int side, int i) const {
  Move m = threads.rootLineMove(i);
  return m && isLegalRootMove(m, side) ? m : kNoMove;
}

bool Game::isLegalRootMove(Move m, int side) const {
  if (!m) return false;
  MoveList legal;
  position.generateMoves(position.checkersOf(side), side, legal);
  return legal.contains(m);
}

Move Game::firstLegalMove(int side) const {
  MoveList legal;
  position.generateMoves(position.checkersOf(side), side, legal);
  return legal.size > 0 ? legal.moves[0] : kNoMove;
}

}  // namespace quandrel
