#include "readmodel/ReadModel.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

struct PlCase {
  int altReads;
  int refReads;
  double errorRate;
  int expected[3];
};

// Hand-computed: e.g. one ALT read at error 0.01 has L = 0.01, 0.5, 0.99,
// so PL = round(-10 log10(L / 0.99)) = 20, 3, 0.
const PlCase PL_CASES[] = {
    {1, 0, 0.01, {20, 3, 0}},    {0, 2, 0.01, {0, 6, 40}}, {1, 1, 0.01, {14, 0, 14}},
    {2, 1, 0.01, {31, 0, 11}},   {0, 0, 0.01, {0, 0, 0}},  // no reads: nothing to tell the genotypes apart
    {1, 0, 0.0, {255, 3, 0}},                              // an impossible genotype gets the largest PL
    {0, 30, 0.01, {0, 89, 255}},                           // capped like a one-byte PL
    {3, 3, 0.5, {0, 0, 0}},                                // reads carry no information at error 0.5
};

TEST(ReadModel, PhredLikelihoodsOfHandComputedReads) {
  for (const PlCase& c : PL_CASES) {
    ReadModel model(c.errorRate);
    double logL[3];
    int pl[3];
    model.logLikelihoods(c.altReads, c.refReads, logL);
    ReadModel::phredScale(logL, pl);
    SCOPED_TRACE(testing::Message() << c.altReads << " alt, " << c.refReads << " ref, error " << c.errorRate);
    EXPECT_EQ(pl[0], c.expected[0]);
    EXPECT_EQ(pl[1], c.expected[1]);
    EXPECT_EQ(pl[2], c.expected[2]);
  }
}

TEST(ReadModel, SmallestPlIsZeroAndNoneExceedsTheCap) {
  for (double errorRate : {0.0, 0.001, 0.05, 0.3}) {
    ReadModel model(errorRate);
    for (int alt = 0; alt <= 40; ++alt) {
      for (int ref = 0; ref <= 40; ++ref) {
        double logL[3];
        int pl[3];
        model.logLikelihoods(alt, ref, logL);
        ReadModel::phredScale(logL, pl);
        EXPECT_EQ(*std::min_element(pl, pl + 3), 0) << alt << " alt, " << ref << " ref";
        EXPECT_LE(*std::max_element(pl, pl + 3), ReadModel::MAX_PL);
      }
    }
  }
}

TEST(ReadModel, AltReadProbabilityFollowsTheAlleleCopies) {
  ReadModel model(0.02);
  EXPECT_DOUBLE_EQ(model.altReadProbability(0), 0.02);
  EXPECT_DOUBLE_EQ(model.altReadProbability(1), 0.5);
  EXPECT_DOUBLE_EQ(model.altReadProbability(2), 0.98);
}

}  // namespace
