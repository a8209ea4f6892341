// Shared-value scoring of the relationship mode against the direct scorer:
// the same LODs, keys and site counts bit for bit, whatever the threads,
// the candidate list or the number of values the codes hold; and the codes
// of linear-scale loci.

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KESTO/WorkerPool.h"
#include "kinora/relationship/RelationshipScorer.h"
#include "kinora/relationship/SharedRelationshipScorer.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "tests/support/PaletteStudy.h"

namespace {

using testsupport::PaletteStudy;

bool sameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

struct Case {
  const char* name;
  double mistypingRate;  ///< 0: a logarithm per site
  int maxValues;         ///< small: sites with more values are scored directly
  int threads;           ///< 0: the single-thread entry point
  int candidateStep;     ///< every candidateStep-th individual from 2 on is a candidate
};

class SharedRelationshipScorerTest : public testing::TestWithParam<Case> {};

TEST_P(SharedRelationshipScorerTest, ScoresAreTheDirectScorersBitForBit) {
  const Case& c = GetParam();
  const int numSites = 700;
  PaletteStudy study(90, numSites, 11);
  RelationshipModel model(c.mistypingRate);
  RelationshipScorer scorer(model, study.altFreqs);
  scorer.setPair(study.individuals[0], study.individuals[1]);
  ASSERT_EQ(scorer.getLogBatch() > 1, c.mistypingRate > 0.0);

  KESTO::WorkerPool codingPool(2);
  SiteValueCodes codes(study.individuals, numSites, codingPool, c.maxValues);
  if (c.maxValues < SiteValueCodes::MAX_VALUES) {
    int uncoded = 0;
    for (int j = 0; j < numSites; ++j) uncoded += !codes.isCoded(j);
    ASSERT_GT(uncoded, 0);
    ASSERT_LT(uncoded, numSites);
  }
  std::vector<int> candidates;
  for (int i = 2; i < static_cast<int>(study.individuals.size()); i += c.candidateStep) candidates.push_back(i);
  std::vector<RelationshipScore> shared(candidates.size());
  SharedRelationshipScorer sharedScorer(codes, study.individuals);
  if (c.threads == 0) {
    sharedScorer.scoreCandidates(scorer, candidates, shared.data());
  } else {
    KESTO::WorkerPool pool(c.threads);
    sharedScorer.scoreCandidates(scorer, candidates, shared.data(), pool);
  }
  for (size_t k = 0; k < candidates.size(); ++k) {
    RelationshipScore direct;
    scorer.score(study.individuals[candidates[k]], direct);
    EXPECT_EQ(direct.sites, shared[k].sites) << k;
    EXPECT_TRUE(sameBits(direct.key, shared[k].key)) << k << ": " << direct.key << " " << shared[k].key;
    for (int r = 0; r < NUM_RELATIONSHIPS; ++r) EXPECT_TRUE(sameBits(direct.lod[r], shared[k].lod[r])) << k << " " << r;
    EXPECT_EQ(shared[k].candidate, -1) << "the caller's field is left alone";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedRelationshipScorerTest,
                         testing::Values(Case{"oneThread", 0.01, SiteValueCodes::MAX_VALUES, 1, 1},
                                         Case{"twoThreads", 0.01, SiteValueCodes::MAX_VALUES, 2, 1},
                                         Case{"fourThreadsEverySecondCandidate", 0.01, SiteValueCodes::MAX_VALUES, 4,
                                              2},
                                         Case{"callerOnly", 0.01, SiteValueCodes::MAX_VALUES, 0, 1},
                                         Case{"logPerSiteWithoutMistyping", 0.0, SiteValueCodes::MAX_VALUES, 2, 1},
                                         Case{"sitesWithTooManyValuesScoredDirectly", 0.01, 5, 2, 1},
                                         Case{"tooManyValuesCallerOnly", 0.01, 4, 0, 3},
                                         Case{"fewCandidatesScoredDirectly", 0.01, SiteValueCodes::MAX_VALUES, 2, 29}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Individuals outside the coded ones, scored with the pool: at a coded site
// through the code of their equal value when they give one, directly
// otherwise (a value the pool lacks, a code withheld, an uncoded site).
TEST(SharedRelationshipScorer, OutsideCandidatesScoreAsTheDirectScorerBitForBit) {
  const int numSites = 700;
  PaletteStudy study(60, numSites, 23);
  RelationshipModel model(0.01);
  RelationshipScorer scorer(model, study.altFreqs);
  scorer.setPair(study.individuals[0], study.individuals[1]);
  // The pool is individuals 0 .. 39; 40 .. 59 are outside it.
  const std::vector<LinearGenotype> pool(study.individuals.begin(), study.individuals.begin() + 40);
  KESTO::WorkerPool callerOnly(1);
  for (int maxValues : {SiteValueCodes::MAX_VALUES, 4}) {
    SiteValueCodes codes(pool, numSites, callerOnly, maxValues);
    std::vector<std::vector<SiteValueCodes::Code>> outsideCodes;
    std::vector<SharedRelationshipScorer::OutsideCandidate> outside;
    int shared = 0, alone = 0;
    for (int i = 40; i < 60; ++i) {
      std::vector<SiteValueCodes::Code> siteCodes(numSites, SharedRelationshipScorer::NOT_AMONG_THEM);
      const LinearGenotype& individual = study.individuals[i];
      for (int j = 0; j < numSites; ++j) {
        if (!codes.isCoded(j) || (i + j) % 5 == 0) continue;  // some codes withheld
        if (individual.isMissing(j)) siteCodes[j] = SiteValueCodes::MISSING;
        for (int v = 1; v < codes.getNumValues(j); ++v)
          if (std::memcmp(codes.getValue(j, static_cast<SiteValueCodes::Code>(v)), individual.site(j),
                          3 * sizeof(float)) == 0)
            siteCodes[j] = static_cast<SiteValueCodes::Code>(v);
      }
      for (SiteValueCodes::Code code : siteCodes) {
        shared += code != SharedRelationshipScorer::NOT_AMONG_THEM;
        alone += code == SharedRelationshipScorer::NOT_AMONG_THEM;
      }
      outsideCodes.push_back(siteCodes);
    }
    for (int i = 40; i < 60; ++i) outside.push_back({&study.individuals[i], outsideCodes[i - 40].data()});
    ASSERT_GT(shared, 0);
    ASSERT_GT(alone, 0);
    std::vector<int> candidates;
    for (int i = 2; i < 40; ++i) candidates.push_back(i);
    std::vector<RelationshipScore> scores(candidates.size()), outsideScores(outside.size());
    SharedRelationshipScorer sharedScorer(codes, pool);
    sharedScorer.scoreCandidates(scorer, candidates, scores.data(), outside, outsideScores.data());
    for (int i = 2; i < 60; ++i) {
      const RelationshipScore& got = i < 40 ? scores[i - 2] : outsideScores[i - 40];
      RelationshipScore direct;
      scorer.score(study.individuals[i], direct);
      EXPECT_EQ(direct.sites, got.sites) << i;
      for (int r = 0; r < NUM_RELATIONSHIPS; ++r) EXPECT_TRUE(sameBits(direct.lod[r], got.lod[r])) << i << " " << r;
      EXPECT_TRUE(sameBits(direct.key, got.key)) << i;
    }
  }
}

TEST(SharedRelationshipScorer, APairWithoutCandidatesIsNoWork) {
  PaletteStudy study(4, 50, 3);
  RelationshipModel model(0.01);
  RelationshipScorer scorer(model, study.altFreqs);
  scorer.setPair(study.individuals[0], study.individuals[1]);
  KESTO::WorkerPool pool(2);
  SiteValueCodes codes(study.individuals, 50, pool);
  SharedRelationshipScorer shared(codes, study.individuals);
  shared.scoreCandidates(scorer, {}, nullptr, pool);
  shared.scoreCandidates(scorer, {}, nullptr);
}

TEST(SiteValueCodes, LinearLociAreMissingOnlyWithANaNFirstEntry) {
  // site 0: 0/0 entry 0 is data; two equal values; -0 differs from +0 bitwise
  std::vector<LinearGenotype> individuals(4, LinearGenotype(1));
  individuals[0].set(0, 0.0f, 0.5f, 0.5f);
  individuals[1].set(0, 0.0f, 0.5f, 0.5f);
  individuals[2].set(0, 0.0f, -0.0f, 0.5f);
  KESTO::WorkerPool pool(1);
  SiteValueCodes codes(individuals, 1, pool);
  ASSERT_TRUE(codes.isCoded(0));
  EXPECT_EQ(3, codes.getNumValues(0));
  EXPECT_NE(SiteValueCodes::MISSING, codes.getCode(0, 0));
  EXPECT_EQ(codes.getCode(0, 0), codes.getCode(1, 0));
  EXPECT_NE(codes.getCode(0, 0), codes.getCode(2, 0));
  EXPECT_EQ(SiteValueCodes::MISSING, codes.getCode(3, 0));
  EXPECT_TRUE(std::isnan(codes.getValue(0, SiteValueCodes::MISSING)[0]));
  EXPECT_EQ(0.0f, codes.getValue(0, codes.getCode(0, 0))[0]);
}

}  // namespace
