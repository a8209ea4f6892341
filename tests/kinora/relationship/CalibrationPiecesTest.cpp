// The pieces of the relationship mode's calibration: the isotonic
// probability, the windows and their deficit, the relatives read from a
// pair's scores, the sampled-share estimate, the summary's calls and the
// progress texts.

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "kinora/relationship/CalibrationProgress.h"
#include "kinora/relationship/CalibrationSummary.h"
#include "kinora/relationship/IsotonicProbability.h"
#include "kinora/relationship/RelativeCounts.h"
#include "kinora/relationship/SampledShareEstimate.h"
#include "kinora/relationship/SiteWindows.h"
#include "kinora/relationship/WindowDeficit.h"

namespace {

typedef IsotonicProbability::Block Block;

/** The weighted isotonic fit at i: max over j <= i of min over k >= i of the mean of j..k. */
std::vector<double> bruteForceFit(const std::vector<double>& values, const std::vector<double>& weights) {
  const size_t n = values.size();
  std::vector<double> fit(n);
  for (size_t i = 0; i < n; ++i) {
    double best = -1e300;
    for (size_t j = 0; j <= i; ++j) {
      double lowest = 1e300;
      for (size_t k = i; k < n; ++k) {
        double total = 0.0, weight = 0.0;
        for (size_t m = j; m <= k; ++m) total += values[m] * weights[m], weight += weights[m];
        lowest = std::min(lowest, total / weight);
      }
      best = std::max(best, lowest);
    }
    fit[i] = best;
  }
  return fit;
}

TEST(IsotonicProbability, PoolAdjacentViolatorsMatchesTheBruteForceFit) {
  std::mt19937 generator(7);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 1 + static_cast<int>(generator() % 12);
    std::vector<double> values, weights;
    std::vector<Block> blocks;
    for (int i = 0; i < n; ++i) {
      // Few distinct values, so that equal neighbours and ties occur.
      values.push_back(static_cast<double>(generator() % 5) / 4.0);
      weights.push_back(1.0 + static_cast<double>(generator() % 3));
      blocks.push_back(Block{double(i), double(i), values.back() * weights.back(), weights.back()});
    }
    std::vector<Block> pooled = IsotonicProbability::poolAdjacentViolators(blocks);
    std::vector<double> expected = bruteForceFit(values, weights);
    size_t b = 0;
    for (int i = 0; i < n; ++i) {
      while (pooled[b].upper < i) ++b;
      ASSERT_NEAR(pooled[b].value(), expected[i], 1e-12) << "trial " << trial << " point " << i;
    }
    for (size_t k = 1; k < pooled.size(); ++k) EXPECT_LT(pooled[k - 1].value(), pooled[k].value());
  }
}

TEST(IsotonicProbability, ShrinksAndPoolsAgainAndLooksUpByUpperEdge) {
  // Ties merge; 0/2 at -5, then 1/1 at 2, 0/1 at 3 pool to 1/2, then 3/3 at 9 and 10.
  std::vector<double> stats{-5, -5, 2, 3, 9, 10, std::nan("")};
  std::vector<bool> right{false, false, true, false, true, true, true};
  IsotonicProbability fit(stats, right);
  const std::vector<Block>& blocks = fit.getBlocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_DOUBLE_EQ(blocks[0].value(), 0.5 / 3);      // (0 + 1/2) / (2 + 1)
  EXPECT_DOUBLE_EQ(blocks[1].value(), 1.5 / 3);      // (1 + 1/2) / (2 + 1)
  EXPECT_DOUBLE_EQ(blocks[2].value(), 2.5 / 3);      // (2 + 1/2) / (2 + 1)
  EXPECT_DOUBLE_EQ(fit.probability(-100), 0.5 / 3);  // below every block: the first
  EXPECT_DOUBLE_EQ(fit.probability(-5), 0.5 / 3);
  EXPECT_DOUBLE_EQ(fit.probability(-4.9), 1.5 / 3);  // between blocks: the next one up
  EXPECT_DOUBLE_EQ(fit.probability(3), 1.5 / 3);
  EXPECT_DOUBLE_EQ(fit.probability(1e9), 2.5 / 3);  // above every block: the top one
  EXPECT_TRUE(std::isnan(fit.probability(std::nan(""))));
  EXPECT_EQ(fit.smallestPositiveReaching(stats, 0.5), 2.0);
  EXPECT_EQ(fit.smallestPositiveReaching(stats, 0.8), 9.0);
  EXPECT_TRUE(std::isnan(fit.smallestPositiveReaching(stats, 0.9)));
  EXPECT_TRUE(std::isnan(IsotonicProbability().probability(1.0)));
}

TEST(IsotonicProbability, ShrinkingCanBreakTheOrderAndPoolingMendsIt) {
  // 0/1 then 0/9: the first fit pools them (equal values) to 0/10. A block
  // of 1/1 then 9/10: values 1 and 0.9 violate, pooled to 10/11; shrunk:
  // (10.5)/12. Both end monotone and strictly inside (0, 1).
  std::vector<double> stats;
  std::vector<bool> right;
  for (int i = 0; i < 10; ++i) stats.push_back(i < 1 ? 0 : 1), right.push_back(false);
  stats.push_back(5), right.push_back(true);
  for (int i = 0; i < 10; ++i) stats.push_back(6), right.push_back(i != 0);
  IsotonicProbability fit(stats, right);
  ASSERT_EQ(fit.getBlocks().size(), 2u);
  EXPECT_DOUBLE_EQ(fit.getBlocks()[0].value(), 0.5 / 11);
  EXPECT_DOUBLE_EQ(fit.getBlocks()[1].value(), 10.5 / 12);
}

TEST(SiteWindows, EqualSiteCountsWithinEachChromosome) {
  struct Case {
    int sitesPerChromosome;
    int chromosomes;
    int expectedWindows;
  } cases[] = {
      {3000, 1, 30},  // 100 sites each
      {1000, 3, 30},  // 10 per chromosome
      {120, 1, 2},    // few sites: about MIN_SITES each
      {10, 1, 1},     // never none
      {40, 5, 5},     // a window per chromosome at least
  };
  for (const Case& c : cases) {
    std::vector<int> positions;
    for (int k = 0; k < c.chromosomes; ++k)
      for (int j = 0; j < c.sitesPerChromosome; ++j) positions.push_back(100 * (j + 1));
    SiteWindows windows(positions);
    EXPECT_EQ(windows.count(), c.expectedWindows) << c.sitesPerChromosome << " x " << c.chromosomes;
    std::vector<int> sizes(windows.count(), 0);
    for (size_t j = 0; j < positions.size(); ++j) {
      ++sizes[windows.windowOf(static_cast<int>(j))];
      if (j == 0) continue;
      const int step = windows.windowOf(static_cast<int>(j)) - windows.windowOf(static_cast<int>(j) - 1);
      EXPECT_TRUE(step == 0 || step == 1);
      if (positions[j] <= positions[j - 1]) {
        EXPECT_EQ(step, 1);
      }
    }
    auto range = std::minmax_element(sizes.begin(), sizes.end());
    EXPECT_LE(*range.second - *range.first, 1) << c.sitesPerChromosome << " x " << c.chromosomes;
  }
}

LinearGenotype genotypeOf(const std::vector<int>& altCopies) {
  LinearGenotype individual(static_cast<int>(altCopies.size()));
  for (size_t j = 0; j < altCopies.size(); ++j) {
    float values[3] = {0.001f, 0.001f, 0.001f};
    values[altCopies[j]] = 0.998f;
    individual.set(static_cast<int>(j), values[0], values[1], values[2]);
  }
  return individual;
}

// Mother 0/0, child 0/1 everywhere: a candidate 1/1 fits "father" at every
// site; one that is 0/0 on the second half fits "father" there not at all.
TEST(WindowDeficit, AddsTheNegativeWindowsOfPoAgainstHsp) {
  const int sites = 200;
  std::vector<int> positions;
  for (int j = 0; j < sites; ++j) positions.push_back(1000 * (j + 1));
  SiteWindows windows(positions);
  ASSERT_EQ(windows.count(), 4);
  std::vector<double> freqs(sites, 0.3);
  RelationshipModel model(0.01);
  RelationshipScorer scorer(model, freqs);
  scorer.setPair(genotypeOf(std::vector<int>(sites, 0)), genotypeOf(std::vector<int>(sites, 1)));
  EXPECT_EQ(WindowDeficit::of(scorer, genotypeOf(std::vector<int>(sites, 2)), windows), 0.0);
  std::vector<int> halfShared(sites, 2);
  std::fill(halfShared.begin() + sites / 2, halfShared.end(), 0);
  double deficit = WindowDeficit::of(scorer, genotypeOf(halfShared), windows);
  EXPECT_LT(deficit, -10.0);
  // The same as summing the two negative windows' logs by hand.
  double expected = 0.0;
  for (int j = sites / 2; j < sites; ++j) {
    double ratios[NUM_RELATIONSHIPS - 1];
    LinearGenotype candidate = genotypeOf(halfShared);
    RelationshipModel::candidateRatios(scorer.siteVectors(j), candidate.site(j), ratios);
    expected += std::log(ratios[0] / ratios[1]);
  }
  EXPECT_NEAR(deficit, expected, 1e-9 * std::fabs(expected));
}

RelationshipScore scoreWith(double po, double hsp, double fs, double o) {
  RelationshipScore score;
  score.lod[REL_PO] = po;
  score.lod[REL_HSP] = hsp;
  score.lod[REL_FS] = fs;
  score.lod[REL_O] = o;
  score.computeKey();
  return score;
}

TEST(RelativeCounts, CountsTheCloseRelativesBesideTheBest) {
  std::vector<RelationshipScore> ranked{
      scoreWith(50, 40, 0, 0),  // the best is never counted
      scoreWith(10, 9, 0, 0),   // fits PO best, LOD_HSp 9: a relative of the father
      scoreWith(5, 8, 0, 0),    // fits HSp best
      scoreWith(1, 2.9, 0, 0),  // HSp, but below 3
      scoreWith(1, 2, 6, 0),    // a full sib
      scoreWith(1, 2, 3, 4),    // an offspring of the child
      scoreWith(1, 2, 3, 2.5),  // FS best at LOD 3
      scoreWith(-1, -2, -3, -4),
  };
  RelativeCounts counts = RelativeCounts::of(ranked);
  EXPECT_EQ(counts.fathersRelatives, 2);
  EXPECT_EQ(counts.fullSibs, 2);
  EXPECT_EQ(counts.offspring, 1);
  EXPECT_EQ(RelativeCounts::of({}).fathersRelatives, 0);
}

TEST(SampledShareEstimate, RecoversTheMixingProportion) {
  // With the father the statistic is about 20, without about -10.
  std::mt19937 generator(3);
  std::normal_distribution<double> noise(0.0, 3.0);
  std::vector<double> stats;
  std::vector<bool> present;
  for (int i = 0; i < 2000; ++i) {
    present.push_back(i % 2 == 0);
    stats.push_back((present.back() ? 20.0 : -10.0) + noise(generator));
  }
  SampledShareEstimate estimate(stats, present);
  std::vector<double> real;
  for (int i = 0; i < 300; ++i) real.push_back((i % 10 < 7 ? 20.0 : -10.0) + noise(generator));
  EXPECT_NEAR(estimate.estimate(real), 0.7, 0.02);
  EXPECT_TRUE(std::isnan(estimate.estimate({})));
  EXPECT_TRUE(std::isnan(SampledShareEstimate(std::vector<double>(), std::vector<bool>()).estimate(real)));
}

TEST(CalibrationSummary, ThresholdsVetoAndCalls) {
  // 100 fathers present at statistics 1..100 (the lowest 10 wrong), 50
  // absent below 10; fathers' deficits -1 .. -100; mothers' keys 1 .. 100,
  // and none where the mother shares no site with the child.
  std::vector<PseudoPairOutcome> outcomes;
  for (int i = 1; i <= 100; ++i)
    outcomes.push_back(PseudoPairOutcome{double(i), i > 10, true, -double(i), 2, double(i)});
  for (int i = 0; i < 50; ++i)
    outcomes.push_back(PseudoPairOutcome{-5.0 + i % 10, false, false, std::nan(""), 0, std::nan("")});
  CalibrationSummary summary(outcomes, 12, {50, 60, -3});
  EXPECT_EQ(summary.candidateCount, 12);
  EXPECT_DOUBLE_EQ(summary.meanPlantedSons, 200.0 / 150);
  EXPECT_NEAR(summary.sampledShare, 2.0 / 3, 0.1);
  EXPECT_EQ(summary.veto, -198.0);  // twice the deficit of rank floor(0.01 x 100) from the lowest
  EXPECT_EQ(summary.strict, 7.0);   // 90 right of the 94 at 7 or above
  // p_father reaches 0.8 at 11 only, above the strict threshold.
  EXPECT_EQ(summary.probability.smallestPositiveReaching({5, 7, 10, 11, 12}, 0.8), 11.0);
  EXPECT_EQ(summary.relaxed, 7.0);
  EXPECT_EQ(summary.motherThreshold, 1.0);  // half the key of rank floor(0.01 x 100), a positive one
  const double noKey = std::nan("");
  struct Case {
    double stat, deficit, motherKey;
    const char* call;
  } cases[] = {
      {50, -3, 5, "strict"},      {50, -197.5, 5, "strict"},  // beyond the quantile, within the margin
      {50, -198.5, 5, "relaxed"},                             // vetoed: never strict
      {50, -3, 0.5, "relaxed"},                               // a doubtful mother: never strict either
      {50, -3, noKey, "strict"},                              // a mother without data is no evidence
      {-3, 0, 0.5, "none"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(summary.call(c.stat, c.deficit, c.motherKey), c.call)
        << c.stat << " " << c.deficit << " " << c.motherKey;
  EXPECT_TRUE(summary.doubtfulMother(0.99));
  EXPECT_FALSE(summary.doubtfulMother(1.0));
  EXPECT_STREQ(CalibrationSummary().call(50, 0, 0), "none");

  // Parent pairs: the veto at 1.5 times the quantile, and a pair below it is not called.
  CalibrationSummary pairs(outcomes, 12, {50, 60, -3}, CalibrationSummary::PARENT_PAIR_VETO);
  EXPECT_EQ(pairs.veto, -148.5);
  EXPECT_STREQ(pairs.call(50, -148, noKey), "strict");
  EXPECT_STREQ(pairs.call(50, -149, noKey), "none");
}

TEST(CalibrationSummary, MotherThresholdDoublesANegativeQuantileAndNeedsMothers) {
  std::vector<PseudoPairOutcome> outcomes;
  for (int i = 0; i < 200; ++i) outcomes.push_back(PseudoPairOutcome{1.0, true, true, 0.0, 0, i - 10.0});
  EXPECT_EQ(CalibrationSummary(outcomes, 5, {}).motherThreshold, -16.0);  // twice the key of rank 2
  for (PseudoPairOutcome& outcome : outcomes) outcome.motherKey = std::nan("");
  CalibrationSummary withoutMothers(outcomes, 5, {});
  EXPECT_TRUE(std::isnan(withoutMothers.motherThreshold));
  EXPECT_FALSE(withoutMothers.doubtfulMother(-1000.0));
}

TEST(CalibrationProgress, TextsAndTheWarningOnASlowPace) {
  EXPECT_EQ(CalibrationProgress::text(500, 2000, 10.0),
            "kinora: calibration, 500 of 2000 pseudo-pairs, about 30 s left");
  EXPECT_EQ(CalibrationProgress::duration(250), "4 min 10 s");
  EXPECT_EQ(CalibrationProgress::duration(7500), "2 h 05 min");
  EXPECT_EQ(CalibrationProgress::paceWarning(64, 2000, 100.0), "");
  std::string warning = CalibrationProgress::paceWarning(64, 2000000, 100.0);
  EXPECT_NE(warning.find("takes about 868 h 03 min"), std::string::npos) << warning;

  std::ostringstream drawn, warnings;
  ProgressLine line(drawn, true);
  CalibrationProgress progress(32, line, warnings);
  progress.pairsDone(16);
  EXPECT_NE(drawn.str().find("16 of 32 pseudo-pairs"), std::string::npos);
  progress.pairsDone(16);
  EXPECT_EQ(warnings.str(), "");
}

}  // namespace
