// How a search spends its clock: the plan made as it begins, revised after every iteration and
// when pondering turns into a search of the engine's own. Each search has its manager (the
// worker's timeManager(), chosen once per search); the poll that stops a search at the limits
// the plan sets is the worker's, shared by both (search/worker.cpp).
#pragma once

#include <cstdint>

#include "search/think.h"

namespace quandrel {

class Worker;

class TimeManager {
 public:
  virtual ~TimeManager() = default;
  // As the search begins: may set limits.soft and limits.hard anew.
  virtual void begin(SearchLimits& limits) = 0;
  // Pondering has become the engine's own search, elapsed ms after limits.start (limits.clock
  // as the host knows it now).
  virtual void ponderHit(SearchLimits& limits, std::int64_t elapsed) = 0;
  // After each finished iteration of the main worker w, elapsed ms after the start: whether
  // the search should end here (the driver ends it only on the engine's own clock).
  virtual bool iterationEnds(const Worker& w, std::int64_t elapsed) = 0;
};

// The classic rule, elapsed ms after the start: an iteration that took half the soft limit is
// the last (the next would not finish in time).
inline bool halfTheSoftLimitSpent(const SearchLimits& limits, std::int64_t elapsed) {
  return elapsed > limits.soft / 2;
}

// The classic manager: the limits the protocol set stand, and the classic rule ends the search.
class ClassicTime final : public TimeManager {
 public:
  void begin(SearchLimits&) override {}
  void ponderHit(SearchLimits&, std::int64_t) override {}
  bool iterationEnds(const Worker& w, std::int64_t elapsed) override;
};

}  // namespace quandrel
