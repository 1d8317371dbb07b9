/*
 * Fits the evaluation's weights to game results. loadTuneSet reduces each position to its nonzero
 * term counts, phase and scale, so modelScore can recompute a score for new weights without a
 * board. fitScale finds the factor k that best turns scores into expected results, and tuneWeights
 * takes such a k and lowers the mean squared error by gradient descent. The passes over the
 * positions run through parallel, while weightsText and parseWeights turn the table into source
 * text and back.
 */
#include "eval/tune.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "board/fen.h"

namespace quandrel {

namespace {

constexpr double kLn10 = 2.302585092994046;

// Runs body(from, to) over the positions, split among threads, and returns the results.
template <class T, class Body>
std::vector<T> parallel(const TuneSet& set, int threads, Body body) {
  // Each thread writes its own slot of out, so no lock is needed as long as body only reads shared
  // data. Ten positions on four threads split into 0-2, 2-5, 5-7 and 7-10, the end excluded; with
  // fewer positions than threads some ranges are empty.
  if (threads < 1) threads = 1;
  std::vector<T> out(threads);
  std::vector<std::thread> pool;
  std::size_t n = set.positions.size();
  for (int t = 0; t < threads; t++) {
    std::size_t from = n * t / threads, to = n * (t + 1) / threads;
    // t, from and to are copied, because they change or end with the loop's turn while the thread
    // still runs.
    pool.emplace_back([&, t, from, to] { out[t] = body(from, to); });
  }
  for (auto& th : pool) th.join();
  return out;
}

// The expected result between 0 and 1: with k = 1 a score of 0 gives 0.5 and 400 gives 1 / 1.1,
// about 0.91.
inline double sigmoid(double k, double score) { return 1.0 / (1.0 + std::exp(-k * kLn10 * score / 400.0)); }

// Middlegame values go to even places and endgame values to odd ones, the layout modelScore and
// the gradients index. Real numbers let steps smaller than a centipawn add up.
std::vector<double> realWeights(const StrongWeights& w) {
  std::vector<double> v(2 * weights::kCount);
  for (int i = 0; i < weights::kCount; i++) {
    v[2 * i] = w.w[i].mg;
    v[2 * i + 1] = w.w[i].eg;
  }
  return v;
}

double errorOf(const TuneSet& set, const double* v, double k, int threads) {
  auto sums = parallel<double>(set, threads, [&](std::size_t from, std::size_t to) {
    double e = 0;
    for (std::size_t i = from; i < to; i++) {
      const TunePosition& p = set.positions[i];
      double d = p.result - sigmoid(k, modelScore(set, p, v));
      e += d * d;
    }
    return e;
  });
  double e = 0;
  for (double s : sums) e += s;
  return set.positions.empty() ? 0 : e / set.positions.size();
}

}  // namespace

// Appends to set without clearing it and returns the number of lines skipped. A line is a FEN, a
// bar and the result, which must be White's since it is compared with a score in White's view.
int loadTuneSet(const std::vector<std::string>& lines, const StrongWeights& w, TuneSet& set) {
  int bad = 0;
  Position pos;
  StrongTrace trace;
  for (const std::string& line : lines) {
    std::size_t bar = line.find('|');
    if (bar == std::string::npos) {
      bad++;
      continue;
    }
    std::string fen = line.substr(0, bar);
    char* end = nullptr;
    double result = std::strtod(line.c_str() + bar + 1, &end);
    // An unmoved end means no number followed the bar. Text after the number is ignored.
    if (end == line.c_str() + bar + 1 || !(result == 0 || result == 0.5 || result == 1) ||
        !setBoardFromFen(pos, fen.c_str())) {
      bad++;
      continue;
    }
    // The returned score is dropped; the trace is what counts. The weights w matter just through
    // the sign of the endgame sum, which picks the side endgameScale looks at, and that scale then
    // stays fixed during tuning.
    strongEval(pos, pos.sideToMove, w, &trace);
    TunePosition p;
    p.first = static_cast<std::uint32_t>(set.terms.size());
    // The phase is at most 24 and the scale at most 64, so both fit a byte.
    p.phase = static_cast<std::uint8_t>(trace.phase);
    p.scale = static_cast<std::uint8_t>(trace.scale);
    p.result = static_cast<float>(result);
    for (int i = 0; i < weights::kCount; i++)
      if (trace.count[i]) set.terms.push_back({static_cast<std::int16_t>(i), trace.count[i]});
    p.termCount = static_cast<std::uint16_t>(set.terms.size() - p.first);
    set.positions.push_back(p);
  }
  return bad;
}

// Follows the blend at the end of evaluate in White's view but without its integer truncation, so
// it can differ slightly from strongEval. A change to that formula must be made here and in the
// gradient of tuneWeights too.
double modelScore(const TuneSet& set, const TunePosition& p, const double* v) {
  double mg = 0, eg = 0;
  const TuneTerm* t = set.terms.data() + p.first;
  for (int j = 0; j < p.termCount; j++) {
    mg += t[j].count * v[2 * t[j].index];
    eg += t[j].count * v[2 * t[j].index + 1];
  }
  return (mg * p.phase + eg * p.scale / kScaleFull * (kPhaseMax - p.phase)) / kPhaseMax;
}

double tuneError(const TuneSet& set, const StrongWeights& w, double k, int threads) {
  std::vector<double> v = realWeights(w);
  return errorOf(set, v.data(), k, threads);
}

double fitScale(const TuneSet& set, const StrongWeights& w, int threads) {
  std::vector<double> v = realWeights(w);
  // The error is unimodal in k: a golden-section search on [0.05, 5].
  double a = 0.05, b = 5.0;
  // With this ratio one inner point of the old interval is also an inner point of the new one, so
  // a step costs one pass over the set instead of two. Forty steps shrink the interval from 4.95
  // to about 2e-8.
  const double g = (std::sqrt(5.0) - 1) / 2;
  double c = b - g * (b - a), d = a + g * (b - a);
  double fc = errorOf(set, v.data(), c, threads), fd = errorOf(set, v.data(), d, threads);
  for (int i = 0; i < 40; i++) {
    // The minimum lies left of d, so d becomes the new end and c moves into its place. d has to
    // take c's value before c is recomputed.
    if (fc < fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - g * (b - a);
      fc = errorOf(set, v.data(), c, threads);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + g * (b - a);
      fd = errorOf(set, v.data(), d, threads);
    }
  }
  return (a + b) / 2;
}

// Adam's method on real-valued copies; w changes only at the end. An empty set returns 0 and
// leaves w as it was.
double tuneWeights(const TuneSet& set, StrongWeights& w, double k, const TuneOptions& options) {
  const int n = 2 * weights::kCount;
  std::vector<double> v = realWeights(w);
  const std::vector<double> start = v;
  std::vector<double> m(n, 0.0), s(n, 0.0);
  const double beta1 = 0.9, beta2 = 0.999, eps = 1e-8;
  const double scale = k * kLn10 / 400.0;
  double count = static_cast<double>(set.positions.size());
  if (count == 0) return 0;
  for (int it = 1; it <= options.iterations; it++) {
    // The threads read v together; it is updated after parallel has joined them all.
    auto grads = parallel<std::vector<double>>(set, options.threads, [&](std::size_t from, std::size_t to) {
      std::vector<double> g(n, 0.0);
      for (std::size_t i = from; i < to; i++) {
        const TunePosition& p = set.positions[i];
        double sg = sigmoid(k, modelScore(set, p, v.data()));
        // d(error)/d(score), the score's derivatives by the weights follow.
        double e = (sg - p.result) * sg * (1 - sg) * scale;
        // Splits the derivative by the same phase and scale factors modelScore applies. The 2 from
        // squaring is left out here and put in when the parts are added up.
        double fm = e * p.phase / kPhaseMax;
        double fe = e * (kPhaseMax - p.phase) / kPhaseMax * p.scale / kScaleFull;
        const TuneTerm* t = set.terms.data() + p.first;
        for (int j = 0; j < p.termCount; j++) {
          g[2 * t[j].index] += fm * t[j].count;
          g[2 * t[j].index + 1] += fe * t[j].count;
        }
      }
      return g;
    });
    for (int i = 0; i < n; i++) {
      double g = 0;
      for (auto& part : grads) g += part[i];
      // The second part is the slope of prior * (v - start)^2, which pulls a weight back to where
      // it began. A weight no position uses has a zero gradient and stays put.
      g = 2 * g / count + 2 * options.prior * (v[i] - start[i]);
      m[i] = beta1 * m[i] + (1 - beta1) * g;
      s[i] = beta2 * s[i] + (1 - beta2) * g * g;
      // Both averages start at 0 and are corrected for it: in the first iteration m is 0.1 * g and
      // is divided by 0.1. it must start at 1, as 0 would divide by zero.
      double mh = m[i] / (1 - std::pow(beta1, it)), sh = s[i] / (1 - std::pow(beta2, it));
      v[i] -= options.rate * mh / (std::sqrt(sh) + eps);
    }
    if (!options.quiet && (it % 50 == 0 || it == options.iterations))
      std::fprintf(stderr, "iteration %d: error %.6f\n", it, errorOf(set, v.data(), k, options.threads));
  }
  for (int i = 0; i < weights::kCount; i++) {
    w.w[i].mg = static_cast<int>(std::lround(v[2 * i]));
    w.w[i].eg = static_cast<int>(std::lround(v[2 * i + 1]));
  }
  // Measured on the rounded weights, so it can differ from the last error printed.
  return tuneError(set, w, k, options.threads);
}

std::string weightsText(const StrongWeights& w) {
  std::string out =
      "// The strong evaluation's weights, {middlegame, endgame} in centipawns, group by group in the\n"
      "// layout of eval/strong_eval.h. Written by `quandrel-tools tune`, which reads this file too.\n"
      "#pragma once\n\n#include \"eval/strong_eval.h\"\n\nnamespace quandrel {\n\n// clang-format off\n"
      "inline constexpr StrongWeights kStrongWeights = {{\n";
  char buf[64];
  // The groups follow each other without gaps in index order, which is what lets parseWeights read
  // the numbers back by position alone.
  for (const weights::Group& g : weights::kGroups) {
    out += "    // ";
    out += g.name;
    out += '\n';
    for (int i = 0; i < g.count; i++) {
      out += i % 8 == 0 ? "    " : " ";
      const EvalScore& s = w.w[g.first + i];
      std::snprintf(buf, sizeof buf, "{%d, %d},", s.mg, s.eg);
      out += buf;
      if (i % 8 == 7 || i == g.count - 1) out += '\n';
    }
  }
  out += "}};\n// clang-format on\n\n}  // namespace quandrel\n";
  return out;
}

// Takes the numbers in order and ignores group names and line breaks. w is written only after all
// checks pass, so a failed read leaves it unchanged.
bool parseWeights(const std::string& text, StrongWeights& w) {
  std::size_t at = text.find("kStrongWeights");
  if (at == std::string::npos) return false;
  at = text.find('{', at);
  if (at == std::string::npos) return false;
  std::vector<long> numbers;
  const char* p = text.c_str() + at;
  const char* stop = text.c_str() + text.size();
  int depth = 0;
  while (p < stop) {
    // Comments are skipped whole, so a digit or brace in one cannot be taken for data.
    if (p[0] == '/' && p + 1 < stop && p[1] == '/') {
      while (p < stop && *p != '\n') p++;
    } else if (*p == '{') {
      depth++;
      p++;
    } else if (*p == '}') {
      p++;
      // The brace matching the first one ends the table; whatever follows is not read.
      if (--depth == 0) break;
    } else if (*p == '-' || (*p >= '0' && *p <= '9')) {
      char* end = nullptr;
      numbers.push_back(std::strtol(p, &end, 10));
      // A minus sign without digits after it makes strtol consume nothing.
      if (end == p) return false;
      p = end;
    } else {
      p++;
    }
  }
  // A depth above 0 means the text ended inside the table. The count must match exactly, so a
  // table of another layout is refused instead of being read shifted.
  if (depth != 0 || numbers.size() != 2 * static_cast<std::size_t>(weights::kCount)) return false;
  for (int i = 0; i < weights::kCount; i++) {
    w.w[i].mg = static_cast<int>(numbers[2 * i]);
    w.w[i].eg = static_cast<int>(numbers[2 * i + 1]);
  }
  return true;
}

}  // namespace quandrel
