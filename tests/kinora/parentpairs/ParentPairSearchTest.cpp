// The shared-value scan of LOD_parents and of the single-parent LODs against
// the pair-by-pair scorer (bit
// for bit, whatever the threads and however many values a site holds), and
// the bounded search against scoring and ranking every pair.

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "KESTO/WorkerPool.h"
#include "kinora/parentpairs/PairHypothesisScorer.h"
#include "kinora/parentpairs/ParentPairSearch.h"
#include "kinora/parentpairs/ParentsLodScan.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "tests/support/PaletteStudy.h"

namespace {

using testsupport::PaletteStudy;

// Compares the bytes rather than using ==, so equal values reached by a different rounding path
// still fail.
bool sameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

/** Individual 1 of the study is the child; the rest are candidates. */
struct Fixture {
  // Candidates copy individuals from index 2 on; individual 1 is the child and individual 0 plays
  // no role.
  PaletteStudy study;
  std::vector<LinearGenotype> candidates;
  ParentPairModel model{0.01};
  PairHypothesisScorer scorer;
  CandidatePairs pairs;

  Fixture(int numIndividuals, int numSites, unsigned seed, bool everyPair = true)
      : study(numIndividuals, numSites, seed),
        candidates(study.individuals.begin() + 2, study.individuals.end()),
        scorer(model, study.altFreqs),
        pairs(static_cast<int>(candidates.size()),
              [everyPair](int i, int j) { return everyPair || (i + j) % 3 != 0; }) {
    // The child must be set before any scoring call.
    scorer.setChild(study.individuals[1]);
  }
};

TEST(ParentsLodScanTest, EqualsThePairByPairScorerBitForBit) {
  // (sites per table limit, threads): tables at every site, none at all, and two threads.
  const struct {
    int maxValues;
    int threads;
  } cases[] = {{ParentsLodScan::MAX_TABLE_VALUES, 1}, {2, 1}, {ParentsLodScan::MAX_TABLE_VALUES, 2}, {4, 2}};
  Fixture fixture(30, 300, 17, false);
  for (const auto& setting : cases) {
    // A pool per case lets the thread count change between settings.
    KESTO::WorkerPool pool(setting.threads);
    SiteValueCodes codes(fixture.candidates, 300, pool, setting.maxValues);
    ParentsLodScan scan(codes, fixture.candidates, fixture.pairs);
    std::vector<double> lods(fixture.pairs.size());
    std::vector<int> sites(fixture.pairs.size());
    std::vector<double> singles(fixture.candidates.size());
    // One pass fills the pair LODs, the used-site counts and the single-parent LODs, each checked
    // below against the scorer.
    scan.scan(fixture.scorer, lods.data(), sites.data(), singles.data(), pool);
    for (size_t i = 0; i < fixture.candidates.size(); ++i)
      ASSERT_TRUE(sameBits(singles[i], fixture.scorer.singleParentLod(fixture.candidates[i]))) << "individual " << i;
    for (long p = 0; p < fixture.pairs.size(); ++p) {
      PairHypothesisScore score;
      fixture.scorer.score(fixture.candidates[fixture.pairs.first(p)], fixture.candidates[fixture.pairs.second(p)],
                           score);
      ASSERT_TRUE(sameBits(lods[p], score.lod[PAIR_PARENTS])) << "pair " << p << " max values " << setting.maxValues;
      ASSERT_EQ(sites[p], score.sites);
    }
  }
}

TEST(ParentPairSearchTest, FindsThePairsThatScoringEveryPairRanksFirst) {
  // (keep, excluded candidate): the runner-up alone, a longer list, a candidate left out.
  const struct {
    int keep;
    int excluded;
  } cases[] = {{2, -1}, {7, -1}, {3, 4}};
  // Every pair is kept here, so the reference list is the full set minus excluded candidates.
  Fixture fixture(24, 400, 29);
  KESTO::WorkerPool pool(2);
  SiteValueCodes codes(fixture.candidates, 400, pool, ParentsLodScan::MAX_TABLE_VALUES);
  ParentPairSearch search(codes, fixture.candidates, fixture.pairs);
  for (const auto& setting : cases) {
    std::vector<RankedPair> all;
    // Brute-force reference: score every pair not involving the excluded candidate.
    for (long p = 0; p < fixture.pairs.size(); ++p) {
      RankedPair pair;
      pair.number = p;
      pair.first = fixture.pairs.first(p);
      pair.second = fixture.pairs.second(p);
      if (pair.first == setting.excluded || pair.second == setting.excluded) continue;
      fixture.scorer.score(fixture.candidates[pair.first], fixture.candidates[pair.second], pair.score);
      all.push_back(pair);
    }
    // Descending key with ties going to the lower pair number; search.best must reproduce exactly
    // this order.
    std::sort(all.begin(), all.end(), [](const RankedPair& x, const RankedPair& y) {
      return x.score.key != y.score.key ? x.score.key > y.score.key : x.number < y.number;
    });
    // An empty vector means nobody is excluded; otherwise there is one flag per candidate.
    std::vector<char> excluded;
    if (setting.excluded >= 0) {
      excluded.assign(fixture.candidates.size(), 0);
      excluded[setting.excluded] = 1;
    }
    std::vector<RankedPair> found = search.best(fixture.scorer, excluded, setting.keep, pool);
    ASSERT_EQ(found.size(), static_cast<size_t>(setting.keep));
    for (int r = 0; r < setting.keep; ++r) {
      EXPECT_EQ(found[r].number, all[r].number) << "rank " << r;
      EXPECT_TRUE(sameBits(found[r].score.key, all[r].score.key));
    }
    // The statistic is the smaller of the top key and its lead over the runner-up.
    EXPECT_EQ(ParentPairSearch::statistic(found), std::min(all[0].score.key, all[0].score.key - all[1].score.key));
  }
}

TEST(ParentPairSearchTest, StatisticOfFewPairs) {
  std::vector<RankedPair> ranked;
  // With no pairs the statistic is NaN.
  EXPECT_TRUE(std::isnan(ParentPairSearch::statistic(ranked)));
  ranked.emplace_back();
  ranked[0].score.key = 4.0;
  // A single pair has no runner-up, so its key stands alone.
  EXPECT_EQ(ParentPairSearch::statistic(ranked), 4.0);
  ranked.emplace_back();
  ranked[1].score.key = 1.5;
  // Keys 4.0 and 1.5 give min(4.0, 4.0 - 1.5) = 2.5.
  EXPECT_EQ(ParentPairSearch::statistic(ranked), 2.5);
}

}  // namespace
