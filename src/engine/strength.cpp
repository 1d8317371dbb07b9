#include "engine/strength.h"

#include <algorithm>
#include <cmath>

#include "search/search.h"

namespace quandrel {

namespace {
bool mates(int score) { return score >= kMate - kMaxPly; }
}  // namespace

StrengthPlan strengthPlan(int elo) {
  elo = std::clamp(elo, kMinElo, kMaxElo);
  // t runs from 0 at the lowest level to 1 at kPlanTopElo.
  double t = static_cast<double>(elo - kMinElo) / (kPlanTopElo - kMinElo);
  StrengthPlan plan;
  // From 10,000 nodes a move to 8 million (where the clock decides, as at full strength): the
  // budget doubles about every 67 Elo.
  plan.nodes = static_cast<NodeCount>(10000.0 * std::exp2(9.65 * t));
  plan.depth = 4 + static_cast<int>(20.0 * t + 0.5);
  // The more lines, the shallower the search: the highest levels weigh fewer.
  plan.candidates = t < 0.5 ? kStrengthCandidates : t < 0.8 ? 3 : 2;
  plan.temperature = 5 + static_cast<int>(35.0 * (1.0 - t) + 0.5);
  plan.maxLoss = 20 + static_cast<int>(180.0 * (1.0 - t) + 0.5);
  return plan;
}

void Strength::newGame() {
  games_++;
  std::uint64_t base = fixedSeed_ ? fixedSeed_ : static_cast<std::uint64_t>(currentTimeMs());
  state_ = base ^ (games_ * 0x9E3779B97F4A7C15ULL);
  next();
}

std::uint64_t Strength::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int Strength::choose(const CandidateLine* lines, int count, const StrengthPlan& plan) {
  if (count <= 1) return 0;
  int best = lines[0].score;
  // A mate found is played; the ranking of mates is the search's.
  if (mates(best)) return 0;
  double weights[kStrengthCandidates];
  double total = 0;
  int n = std::min({count, plan.candidates, kStrengthCandidates});
  for (int i = 0; i < n; i++) {
    int loss = best - lines[i].score;
    // A move that allows a mate, or loses a piece, scores far below the best.
    bool allowed = i == 0 || (lines[i].length > 0 && loss <= plan.maxLoss);
    weights[i] = allowed ? std::exp(-static_cast<double>(loss) / plan.temperature) : 0.0;
    total += weights[i];
  }
  // A uniform draw in [0, total).
  double u = static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0) * total;
  for (int i = 0; i < n; i++) {
    if (u < weights[i]) return i;
    u -= weights[i];
  }
  return 0;
}

void StrengthHost::iterationDone(const IterationReport& r) {
  if (r.depth != currentDepth_) {
    currentDepth_ = r.depth;
    currentCount_ = 0;
  }
  if (r.line >= 1 && r.line <= kStrengthCandidates && r.line == currentCount_ + 1) {
    CandidateLine& line = current_[r.line - 1];
    line.score = r.score;
    line.length = std::min(r.pvLength, kMaxPly);
    std::copy(r.pv, r.pv + line.length, line.pv);
    currentCount_ = r.line;
    // The first iteration always finds every line; a later one that was stopped finds fewer.
    if (currentCount_ >= mostLines_) {
      mostLines_ = currentCount_;
      completeCount_ = currentCount_;
      std::copy(current_, current_ + currentCount_, complete_);
    }
  }
  if (r.line > shown_) return;
  IterationReport shown = r;
  shown.multiPv = std::min(r.multiPv, shown_);
  inner_.iterationDone(shown);
}

}  // namespace quandrel
