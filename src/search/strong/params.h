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
  // Aspiration: from iteration aspirationDepth on, the root is searched in a window of this
  // half width around the last score, widened (doubled) on the side that fails.
  int aspirationWindow = 25;
  int aspirationDepth = 5;
  // Scores this far from zero (winning or losing) are searched in the whole window.
  int aspirationLimit = 1000;
};

inline constexpr StrongParams kStrongParams{};

}  // namespace quandrel
