// The strong search's own tunable numbers, beside the ones it shares with the classic search
// (search/params.h: the null move, internal deepening, the check extension, the root's time
// rule and the quiescence margin).
#pragma once

namespace quandrel {

struct StrongParams {
  // Reverse futility: a non-PV node out of check up to this depth whose static evaluation
  // stands margin * depth above beta fails high without a search.
  int reverseFutilityDepth = 6;
  int reverseFutilityMargin = 90;
  // Futility: up to this depth, quiet moves that give no check are left out when the static
  // evaluation plus base + margin * depth stays at or below alpha.
  int futilityDepth = 3;
  int futilityBase = 60;
  int futilityMargin = 90;
  // Late move pruning: up to this depth, quiet moves that give no check from index
  // base + depth * depth on are left out.
  int lateMoveDepth = 4;
  int lateMoveBase = 3;
  // Razoring: up to this depth, a non-PV node whose static evaluation plus base + margin *
  // depth * depth stays below alpha ends with the quiescence score when that stays at or below
  // alpha too (no quiet move is likely to recover that much).
  int razorDepth = 3;
  int razorBase = 250;
  int razorMargin = 150;
  // From this depth on a null move's fail high is verified by the node's own search R plies
  // shallower (deep nodes are few, and a zugzwang missed there costs the most).
  int nullVerifyDepth = 12;
  // Internal iterative reduction: a node without a table move from this depth on is searched
  // a ply shallower.
  int iirDepth = 4;
  // Exchange pruning at non-PV nodes: up to these depths, captures that lose more than
  // seeCaptureMargin per ply and quiet moves that lose more than seeQuietMargin per ply by the
  // exchange are left out.
  int seeCaptureDepth = 6;
  int seeCaptureMargin = 100;
  int seeQuietDepth = 6;
  int seeQuietMargin = 70;
  // History pruning: up to this depth, quiet moves whose history counts (butterfly and
  // continuation) add up to less than -margin per ply are left out.
  int historyPruneDepth = 3;
  int historyPruneMargin = 4000;
  // A late quiet move is reduced a ply less (or more) per this much of its history counts.
  int historyReductionDivisor = 10000;
  // Aspiration: from iteration aspirationDepth on, the root is searched in a window of this
  // half width around the last score, widened (doubled) on the side that fails.
  int aspirationWindow = 25;
  int aspirationDepth = 5;
  // Scores this far from zero (winning or losing) are searched in the whole window.
  int aspirationLimit = 1000;
};

inline constexpr StrongParams kStrongParams{};

}  // namespace quandrel
