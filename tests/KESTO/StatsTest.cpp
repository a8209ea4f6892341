/*
 * Tests sumLogProbs on both Vector and Array1D against one table of cases, including empty input,
 * infinities and NaN. It also tests SummaryStats: count, sum, mean, min, max, sample variance and
 * standard deviation, with NaN wherever a value is undefined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "KESTO/Array1D.h"
#include "KESTO/Constants.h"
#include "KESTO/SumLogProbs.h"
#include "KESTO/SummaryStats.h"
#include "KESTO/Vector.h"

namespace {

const float INF = std::numeric_limits<float>::infinity();
const float NAN_F = std::numeric_limits<float>::quiet_NaN();

struct LogSumCase {
  const char* name;
  std::vector<float> input;
  float expected;
};

KESTO::Vector<float> toVector(const std::vector<float>& x) {
  KESTO::Vector<float> v;
  v.assign(x.begin(), x.end());
  return v;
}

// EXPECT_FLOAT_EQ allows a few units in the last place. A NaN never equals itself, so it needs its
// own check.
void expectSameFloat(float actual, float expected, const char* name) {
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(actual)) << name;
  else
    EXPECT_FLOAT_EQ(actual, expected) << name;
}

}  // namespace

TEST(SumLogProbs, TableOfCases) {
  const float quarter = std::log(0.25f);
  // The table pins down how NaN and +inf are handled: a NaN after the first term is ignored, but a
  // NaN first, or +inf as the largest term, gives -inf. A lone term of any kind is returned as it
  // is.
  const LogSumCase cases[] = {
      {"empty", {}, -INF},
      {"single finite", {-2.5f}, -2.5f},
      {"single +inf kept", {INF}, INF},
      {"single -inf kept", {-INF}, -INF},
      {"single nan kept", {NAN_F}, NAN_F},
      {"two -inf", {-INF, -INF}, -INF},
      {"zero and -inf", {0.0f, -INF}, 0.0f},
      {"two quarters", {quarter, quarter}, std::log(0.5f)},
      {"nan after first ignored", {quarter, NAN_F, quarter}, std::log(0.5f)},
      {"nan first gives -inf", {NAN_F, 0.0f}, -INF},
      {"+inf maximum gives -inf", {0.0f, INF}, -INF},
      {"large values do not overflow", {1000.0f, 1000.0f}, 1000.0f + std::log(2.0f)},
      {"tiny term underflows to nothing", {0.0f, -1000.0f}, 0.0f},
  };
  for (const LogSumCase& c : cases) {
    KESTO::Vector<float> v = toVector(c.input);
    expectSameFloat(KESTO::sumLogProbs(v), c.expected, c.name);
    // The same cases are copied element by element into an Array1D and checked through its
    // overload.
    KESTO::Array1D<float> a(static_cast<int>(c.input.size()));
    for (size_t k = 0; k < c.input.size(); ++k) a[static_cast<int>(k)] = c.input[k];
    expectSameFloat(KESTO::sumLogProbs(a), c.expected, c.name);
  }
}

TEST(SummaryStats, EmptyVector) {
  // Braces keep this a variable definition; with parentheses it would parse as a function
  // declaration.
  KESTO::SummaryStats s{KESTO::Vector<int>()};
  EXPECT_EQ(s.getN(), 0);
  EXPECT_EQ(s.getSum(), 0.0);
  EXPECT_TRUE(std::isnan(s.getMean()));
  EXPECT_TRUE(std::isnan(s.getStdDev()));
  EXPECT_TRUE(std::isnan(s.getMin()));
  EXPECT_TRUE(std::isnan(s.getMax()));
}

TEST(SummaryStats, OneElement) {
  KESTO::Vector<float> v;
  v.push_back(2.5f);
  KESTO::SummaryStats s(v);
  EXPECT_EQ(s.getN(), 1);
  EXPECT_EQ(s.getMean(), 2.5);
  EXPECT_EQ(s.getMin(), 2.5);
  EXPECT_EQ(s.getMax(), 2.5);
  EXPECT_EQ(s.getSum(), 2.5);
  // With one element the sample variance divides by n - 1 = 0, so the deviation is NaN.
  EXPECT_TRUE(std::isnan(s.getStdDev()));
}

TEST(SummaryStats, SeveralElements) {
  KESTO::Vector<int> v;
  for (int x : {4, 2, 4, 9, 5, 5, 7, 4}) v.push_back(x);
  KESTO::SummaryStats s(v);
  EXPECT_EQ(s.getN(), 8);
  EXPECT_EQ(s.getSum(), 40.0);
  EXPECT_EQ(s.getMean(), 5.0);
  EXPECT_EQ(s.getMin(), 2.0);
  EXPECT_EQ(s.getMax(), 9.0);
  // The values sum to 40, so the mean is 5. The squared deviations 1,9,1,16,0,0,4,1 sum to 32, and
  // dividing by n - 1 = 7 gives the sample variance.
  EXPECT_DOUBLE_EQ(s.getVar(), 32.0 / 7.0);
  EXPECT_DOUBLE_EQ(s.getStdDev(), std::sqrt(32.0 / 7.0));
}

TEST(SummaryStats, FloatElementsAreWidenedBeforeSumming) {
  KESTO::Vector<float> v;
  v.push_back(0.1f);
  v.push_back(0.2f);
  KESTO::SummaryStats s(v);
  // The expected sum adds the two floats after widening them to double. A sum taken in float and
  // then widened would not match.
  EXPECT_EQ(s.getSum(), static_cast<double>(0.1f) + static_cast<double>(0.2f));
}

TEST(SummaryStats, NegativeRoundingVarianceIsNotClamped) {
  // For three copies of 0.1 the one-pass formula gives a variance of about
  // -1.7e-18; the deviation is then not a number rather than 0.
  KESTO::Vector<double> v;
  for (int k = 0; k < 3; ++k) v.push_back(0.1);
  KESTO::SummaryStats s(v);
  EXPECT_TRUE(std::isnan(s.getStdDev()));
}
