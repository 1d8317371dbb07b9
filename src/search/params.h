// The tunable numbers of the search, in one set. A search worker holds the set it searches
// with as a value, so that another set can be tried beside this one.
#pragma once

namespace quandrel {

struct SearchParams {
  // Null move: tried from this depth on, with at least this many own pieces that are neither
  // pawns nor pinned (the king counted), so that zugzwang positions rarely reach it.
  int nullMinDepth = 2;
  int nullMinPieces = 3;
  // The null move's reduction R = (depth + n + nullReductionBase) / nullReductionDivisor, at most
  // the depth; n counts the thresholds that the estimate's margin above beta reaches (the first
  // needs nullMarginMin): the further the position stands above beta, the shallower the check.
  int nullReductionBase = 10;
  int nullReductionDivisor = 4;
  int nullMarginMin = 4;
  int nullMarginThresholds[7] = {13, 43, 149, 519, 1809, 6311, 22027};
  // Internal iterative deepening: a node without a table move searches itself this many plies
  // shallower first, when its depth is above iidMinDepth, to find a move to try first.
  int iidMinDepth = 3;
  int iidReduction = 3;
  // Late moves: from this index of the list on, at this depth or more, quiet moves at non-PV
  // nodes are searched one ply shallower (and again at full depth when they beat alpha).
  int reductionMinDepth = 3;
  int reductionMinIndex = 4;
  // A move that gives check is searched one ply deeper.
  int checkExtension = 1;
  // A first root move scoring rootScoreDrop below the last iteration's score keeps the search
  // past the soft time limit, until a root move comes within rootScoreRecovered of it.
  int rootScoreDrop = 40;
  int rootScoreRecovered = 19;
  // Quiescence: the most the positional terms of the evaluation are taken to add to or take
  // from the material, for the cut-offs on the material alone.
  int quiesceMargin = 200;

  // The strong search's additions, all off in the classic set.
  // The bound table: exact, lower and upper scores with their depth, keyed with the position
  // alone; a deeper entry answers a shallower probe, and PV nodes never cut on it.
  bool boundTable = false;
  // The null move's estimate is the static evaluation (else the material), and it is tried
  // only when that estimate reaches beta.
  bool nullOnEval = false;
  // Late move reductions growing with the logarithms of the depth and the move's index, at
  // PV nodes one ply less, never in check; the killer is not reduced.
  bool logReductions = false;
  // Reverse futility: a non-PV node out of check up to this depth whose static evaluation
  // stands margin * depth above beta fails high without a search (0: off).
  int reverseFutilityDepth = 0;
  int reverseFutilityMargin = 90;
  // Futility: up to this depth, quiet moves that give no check are left out when the static
  // evaluation plus base + margin * depth stays at or below alpha (0: off).
  int futilityDepth = 0;
  int futilityBase = 60;
  int futilityMargin = 90;
  // Late move pruning: up to this depth, quiet moves that give no check from index
  // base + depth * depth on are left out (0: off).
  int lateMoveDepth = 0;
  int lateMoveBase = 3;
  // Mate-distance pruning: a node's window is narrowed to the mates still possible from it.
  bool mateDistance = false;
  // A cut-off adds depth * depth to the quiet move's history (else one), and after a game move
  // the history is halved instead of cleared.
  bool historyAges = false;
  // Move ordering: captures by the exchange, victim and attacker, and two killers.
  bool exchangeOrdering = false;
  // Aspiration: from iteration aspirationDepth on, the root is searched in a window of this
  // half width around the last score, widened (doubled) on the side that fails (0: off).
  int aspirationWindow = 0;
  int aspirationDepth = 5;
  // The evaluation: the strong one (eval/strong_eval.h, with a pawn table per worker) instead
  // of the classic terms.
  bool strongEval = false;
};

// The two sets a user chooses between.
enum class SearchMode { Classic, Strong };

// The programs' search unless the command line or an option chooses: the classic one, or the
// strong one in a build configured with QUANDREL_SEARCH=strong (`make EXE=... SEARCH=strong`,
// so that testers' `bench` and games run the strong search).
#ifndef QUANDREL_STRONG_BY_DEFAULT
#define QUANDREL_STRONG_BY_DEFAULT 0
#endif
inline constexpr SearchMode kBuildSearchMode = QUANDREL_STRONG_BY_DEFAULT ? SearchMode::Strong : SearchMode::Classic;

// The parameter set the engine plays with by default.
inline constexpr SearchParams kDefaultParams{};

constexpr SearchParams strongParams() {
  SearchParams p;
  p.boundTable = true;
  p.nullOnEval = true;
  p.logReductions = true;
  p.reverseFutilityDepth = 6;
  p.futilityDepth = 3;
  p.lateMoveDepth = 4;
  p.mateDistance = true;
  p.historyAges = true;
  p.exchangeOrdering = true;
  p.aspirationWindow = 25;
  p.strongEval = true;
  return p;
}
inline constexpr SearchParams kStrongParams = strongParams();

constexpr const SearchParams& paramsFor(SearchMode mode) {
  return mode == SearchMode::Strong ? kStrongParams : kDefaultParams;
}

}  // namespace quandrel
