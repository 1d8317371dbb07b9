// The tuner of the strong evaluation on a small committed sample of self-play positions: it
// lowers the error, and the weights it writes read back to the same weights and error; the
// build's own table file reads back to the weights the build plays with.
#include "eval/tune.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"

using namespace quandrel;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> sampleLines() {
  std::vector<std::string> lines;
  std::istringstream in(readFile(QUANDREL_SOURCE_DIR "/tests/unit/data/tune-sample.txt"));
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

bool sameWeights(const StrongWeights& a, const StrongWeights& b) {
  for (int i = 0; i < weights::kCount; i++)
    if (a.w[i].mg != b.w[i].mg || a.w[i].eg != b.w[i].eg) return false;
  return true;
}

TEST(Tune, BuiltTableReadsBackFromItsFile) {
  StrongWeights w{};
  ASSERT_TRUE(parseWeights(readFile(QUANDREL_SOURCE_DIR "/src/eval/strong_weights.h"), w));
  EXPECT_TRUE(sameWeights(w, builtinStrongWeights()));
  // And the text the tuner writes for them reads back to them too.
  StrongWeights again{};
  ASSERT_TRUE(parseWeights(weightsText(w), again));
  EXPECT_TRUE(sameWeights(again, w));
}

TEST(Tune, RefusesTablesOfTheWrongSize) {
  std::string text = weightsText(builtinStrongWeights());
  StrongWeights w{};
  std::size_t last = text.rfind("{");
  std::string shorter = text.substr(0, last) + text.substr(text.find('}', last) + 2);
  EXPECT_FALSE(parseWeights(shorter, w));
  std::size_t first = text.find("{{") + 2;
  EXPECT_FALSE(parseWeights(text.substr(0, first) + "{1, 2}, " + text.substr(first), w));
  EXPECT_FALSE(parseWeights("no table here", w));
}

TEST(Tune, LoadsEveryLineOfTheSample) {
  std::vector<std::string> lines = sampleLines();
  ASSERT_GE(lines.size(), 200u);
  std::vector<std::string> withBad = lines;
  withBad.push_back("not a position | 1");
  withBad.push_back(std::string(sfen) + " | 2");  // no result
  withBad.push_back(sfen);                        // no bar
  TuneSet set;
  EXPECT_EQ(loadTuneSet(withBad, builtinStrongWeights(), set), 3);
  EXPECT_EQ(set.positions.size(), lines.size());
}

// The model the tuner fits is the evaluation: each position's model score with the build's
// weights is its strong evaluation for White, up to the evaluation's two roundings (less than 2).
TEST(Tune, ModelScoreIsTheEvaluation) {
  std::vector<std::string> lines = sampleLines();
  TuneSet set;
  loadTuneSet(lines, builtinStrongWeights(), set);
  std::vector<double> v;
  for (const EvalScore& s : builtinStrongWeights().w) {
    v.push_back(s.mg);
    v.push_back(s.eg);
  }
  for (std::size_t i = 0; i < lines.size(); i++) {
    Position pos;
    ASSERT_TRUE(setBoardFromFen(pos, lines[i].substr(0, lines[i].find('|')).c_str()));
    int score = strongEval(pos, pos.sideToMove);
    if (pos.sideToMove == BLACK) score = -score;
    EXPECT_NEAR(modelScore(set, set.positions[i], v.data()), score, 2.0) << lines[i];
  }
}

TEST(Tune, LowersTheErrorAndTheWeightsRoundTrip) {
  TuneSet set;
  loadTuneSet(sampleLines(), builtinStrongWeights(), set);
  double k = fitScale(set, builtinStrongWeights(), 2);
  EXPECT_GT(k, 0.05);
  EXPECT_LT(k, 5.0);
  double before = tuneError(set, builtinStrongWeights(), k, 2);
  // The fitted constant is the best one: a little either way errs more.
  EXPECT_LE(before, tuneError(set, builtinStrongWeights(), k * 1.1, 2));
  EXPECT_LE(before, tuneError(set, builtinStrongWeights(), k / 1.1, 2));

  StrongWeights w = builtinStrongWeights();
  TuneOptions options;
  options.iterations = 100;
  options.threads = 2;
  double after = tuneWeights(set, w, k, options);
  EXPECT_LT(after, before);
  EXPECT_FALSE(sameWeights(w, builtinStrongWeights()));

  // Written out and read back: the same weights, the same error.
  std::string path = ::testing::TempDir() + "quandrel-tuned-weights.h";
  {
    std::ofstream out(path);
    out << weightsText(w);
  }
  StrongWeights back{};
  ASSERT_TRUE(parseWeights(readFile(path), back));
  EXPECT_TRUE(sameWeights(back, w));
  EXPECT_EQ(tuneError(set, back, k, 2), after);
  // The positions evaluated afresh with the weights read back err as the model said.
  TuneSet fresh;
  loadTuneSet(sampleLines(), back, fresh);
  EXPECT_NEAR(tuneError(fresh, back, k, 2), after, 1e-3);
  std::remove(path.c_str());
}

}  // namespace
