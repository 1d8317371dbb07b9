// The tunable numbers of the classic search, in one set; the strong search shares them and
// adds its own (search/strong/params.h). A search worker holds the set it searches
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
};

// The two searches a user chooses between (search/classic.h, search/strong/worker.h).
enum class SearchMode { Classic, Strong };

// The programs' search unless the command line or an option chooses: the classic one, or the
// strong one in a build configured with QUANDREL_SEARCH=strong (`make EXE=... SEARCH=strong`,
// so that testers' `bench` and games run the strong search).
#ifndef QUANDREL_STRONG_BY_DEFAULT
#define QUANDREL_STRONG_BY_DEFAULT 0
#endif
inline constexpr SearchMode kBuildSearchMode = QUANDREL_STRONG_BY_DEFAULT ? SearchMode::Strong : SearchMode::Classic;

// The classic search's set.
inline constexpr SearchParams kDefaultParams{};

}  // namespace quandrel
