// The tuner of the strong evaluation's weights (Texel's method): each position of a set of
// quiet positions from games, with the game's result, is evaluated once for the counts of its
// terms; the scaling constant K of the sigmoid is fitted first, then the weights are moved by
// gradient steps to lower the mean squared error between sigmoid(K * score) and the results.
// The weight table is read from and written to the text of eval/strong_weights.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eval/strong_eval.h"

namespace quandrel {

// One position: its nonzero counts (White's less Black's), phase, endgame scale and the
// game's result for White (1, 0.5 or 0).
struct TunePosition {
  std::uint32_t first;  // its counts in TuneSet::terms
  std::uint16_t termCount;
  std::uint8_t phase;
  std::uint8_t scale;
  float result;
};
struct TuneTerm {
  std::int16_t index;
  std::int16_t count;
};
struct TuneSet {
  std::vector<TunePosition> positions;
  std::vector<TuneTerm> terms;
};

// Reads lines "FEN | result" (result 1, 0.5 or 0 for White; other lines are passed over)
// and takes each position's counts with the weights w (the endgame scale depends on them).
// Returns the number of lines that held no usable position.
int loadTuneSet(const std::vector<std::string>& lines, const StrongWeights& w, TuneSet& set);

// The model's score of position p for White, with real-valued weights (mg, eg pairs).
double modelScore(const TuneSet& set, const TunePosition& p, const double* weightsMgEg);
// The mean squared error of the set with weights w for the constant k, on threads threads.
double tuneError(const TuneSet& set, const StrongWeights& w, double k, int threads);
// The k that gives the least error with w.
double fitScale(const TuneSet& set, const StrongWeights& w, int threads);

struct TuneOptions {
  int iterations = 500;
  double rate = 1.0;  // the step of the Adam method, in centipawns
  // The pull of each weight towards its starting value: this times the squared difference
  // (centipawns) is added to the error, so that weights the set seldom sees stay near their
  // starting values while the common ones follow the games. Chosen on positions of games left
  // out of the fit: weaker pulls fitted the games they saw, not the ones they did not.
  double prior = 2e-7;
  int threads = 2;
  bool quiet = true;  // no progress lines on standard error
};
// Fits w to the set with the constant k and returns the error of the rounded weights.
double tuneWeights(const TuneSet& set, StrongWeights& w, double k, const TuneOptions& options);

// The table file: the text of eval/strong_weights.h for w, and w read back from such a text
// (false when the text does not hold exactly one value pair per weight).
std::string weightsText(const StrongWeights& w);
bool parseWeights(const std::string& text, StrongWeights& w);

}  // namespace quandrel
