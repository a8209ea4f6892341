// Shared-value scoring against the direct kernel: the same bits and loci
// counts for every candidate, whatever the threads, the candidate list or
// the number of values the codes hold.

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "KESTO/WorkerPool.h"
#include "kinora/scoring/JointScorer.h"
#include "kinora/scoring/SharedValueScorer.h"
#include "kinora/scoring/SiteValueCodes.h"

namespace {

// Compares the stored bits rather than the values, so -0.0f and +0.0f count as different and a NaN
// matches a NaN with the same bits. A plain float equality would accept results that differ only
// in the sign of zero.
bool sameBits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

/**
 * A log-scale population whose loci come from a small palette per site (2 to
 * 7 values), so that values repeat as they do at low depth; about one locus
 * in eight is missing. Individuals 0 and 1 serve as mother and child.
 */
struct PalettePopulation {
  Population population;
  // Keeps each Individual alive for the whole test; `population` is only handed the raw pointer.
  std::vector<std::unique_ptr<Individual>> owned;
  KESTO::Vector<float> refFreqs;
  JointScorer scorer;
  int numSites;

  // A fixed seed makes every run build the same genotypes, so a failing candidate index can be
  // reproduced.
  PalettePopulation(int numIndividuals, int numSites, unsigned seed) : numSites(numSites) {
    const int paletteSize = 7;
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> perMille(1, 998);
    // Holds seven log-scale value triples per site, with site j's values starting at index j * 7.
    std::vector<std::vector<float>> palette(static_cast<size_t>(numSites) * paletteSize);
    for (int j = 0; j < numSites; ++j) {
      refFreqs.push_back(static_cast<float>(perMille(generator)) / 1000.0f);
      for (int v = 0; v < paletteSize; ++v) {
        // a is in 1..998 and b in 0..999-a, so the three per-mille parts sum to 1000 and the third
        // is at least 1. For example, a = 300 and a draw of 800 give b = 800 % 700 = 100 and a
        // third part of 600.
        int a = perMille(generator), b = perMille(generator) % (1000 - a);
        float entries[3] = {a / 1000.0f, b / 1000.0f, (1000 - a - b) / 1000.0f};
        for (float& entry : entries) entry = std::log(entry);
        palette[static_cast<size_t>(j) * paletteSize + v].assign(entries, entries + 3);
      }
    }
    for (int i = 0; i < numIndividuals; ++i) {
      owned.emplace_back(new Individual(KESTO::String("i") + i));
      Genotype& genotype = owned.back()->getGenotype();
      genotype.resize(numSites);
      for (int j = 0; j < numSites; ++j) {
        // Skipping a site leaves that locus as the resize left it, which the struct comment calls
        // missing.
        if (generator() % 8 == 0) continue;  // missing
        // Site j draws only from the first 2 + j % 6 palette entries. Site 9, for example, uses 5
        // values, so the sites hold 2 to 7 distinct values.
        const std::vector<float>& value = palette[static_cast<size_t>(j) * paletteSize + generator() % (2 + j % 6)];
        for (int k = 0; k < 3; ++k) genotype[j][k] = value[k];
      }
      population.add(owned.back().get());
    }
    // Called after every site has pushed its frequency, so the scorer sees all 300 of them.
    scorer.setRefFreqs(refFreqs);
  }

  const Locus* loci(int i) const { return population[i]->getGenotype().data(); }
};

struct Case {
  const char* name;
  // The per-site value limit passed to SiteValueCodes. The last test shows that a site needing
  // more codes than this is left uncoded.
  int maxValues;
  int threads;
  bool useMotherMissing;
  int candidateStep;  ///< every candidateStep-th individual from 2 on is a candidate
};

class SharedValueScorerTest : public testing::TestWithParam<Case> {};

TEST_P(SharedValueScorerTest, ScoresAreTheDirectKernelsBitForBit) {
  const Case& c = GetParam();
  PalettePopulation data(40, 300, 17);
  KESTO::WorkerPool pool(c.threads);
  SiteValueCodes codes(data.population, data.numSites, pool, c.maxValues);
  int coded = 0;
  for (int j = 0; j < data.numSites; ++j) coded += codes.isCoded(j);
  // Below MAX_VALUES, requires a mix of coded and uncoded sites so the scorer is tested on both
  // kinds.
  if (c.maxValues < SiteValueCodes::MAX_VALUES) {
    ASSERT_GT(coded, 0);
    ASSERT_LT(coded, data.numSites);
  }
  SharedValueScorer shared(data.scorer, codes, data.population);
  std::vector<int> candidates;
  // Starts at 2 because individuals 0 and 1 are mother and child. With 40 individuals and a step
  // of 19, only 2 and 21 are scored.
  for (int i = 2; i < data.population.size(); i += c.candidateStep) candidates.push_back(i);
  std::vector<float> scores(candidates.size());
  std::vector<int> used(candidates.size());
  // Writes each score and loci count to the same index as its candidate in `candidates`.
  shared.scoreCandidates(data.loci(0), data.loci(1), c.useMotherMissing, candidates, scores.data(), used.data(), pool);
  for (size_t k = 0; k < candidates.size(); ++k) {
    int expectedUsed = 0;
    // The direct kernel scores each candidate alone and gives the expected bits and count of loci
    // used.
    float expected = data.scorer.score(data.loci(0), data.loci(1), data.loci(candidates[k]), data.numSites,
                                       c.useMotherMissing, expectedUsed);
    EXPECT_TRUE(sameBits(expected, scores[k]))
        << "candidate " << candidates[k] << ": " << expected << " vs " << scores[k];
    EXPECT_EQ(expectedUsed, used[k]) << "candidate " << candidates[k];
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedValueScorerTest,
                         testing::Values(Case{"allCoded1Thread", SiteValueCodes::MAX_VALUES, 1, false, 1},
                                         Case{"allCoded2Threads", SiteValueCodes::MAX_VALUES, 2, false, 1},
                                         Case{"motherMissingUsed4Threads", SiteValueCodes::MAX_VALUES, 4, true, 1},
                                         Case{"someSitesUncoded", 5, 2, false, 1},
                                         Case{"otherSitesUncoded", 3, 3, true, 1},
                                         Case{"fewCandidatesScoredDirectly", SiteValueCodes::MAX_VALUES, 2, false, 19}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SiteValueCodes, BitwiseEqualLociShareACodeAndMissingLociHaveTheirOwn) {
  Population population;
  std::vector<std::unique_ptr<Individual>> owned;
  // site 0: two equal values, one -0 against +0, one missing; site 1: three distinct values
  const float missing = -INFINITY;
  // Indexed by individual, then site, then the three log entries of the locus.
  const float entries[4][2][3] = {{{-1.0f, -2.0f, 0.0f}, {-1.0f, -1.0f, -1.0f}},
                                  {{-1.0f, -2.0f, 0.0f}, {-2.0f, -1.0f, -1.0f}},
                                  {{-1.0f, -2.0f, -0.0f}, {-3.0f, -1.0f, -1.0f}},
                                  {{missing, missing, missing}, {-1.0f, -1.0f, -1.0f}}};
  for (int i = 0; i < 4; ++i) {
    owned.emplace_back(new Individual(KESTO::String("i") + i));
    owned.back()->getGenotype().resize(2);
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 3; ++k) owned.back()->getGenotype()[j][k] = entries[i][j][k];
    population.add(owned.back().get());
  }
  KESTO::WorkerPool pool(1);
  // Allows at most three codes per site. This limit decides which of the two sites gets codes.
  SiteValueCodes codes(population, 2, pool, 3);
  EXPECT_TRUE(codes.isCoded(0));
  EXPECT_EQ(3, codes.getNumValues(0));
  EXPECT_EQ(codes.getCode(0, 0), codes.getCode(1, 0));
  EXPECT_NE(codes.getCode(0, 0), codes.getCode(2, 0));
  EXPECT_EQ(SiteValueCodes::MISSING, codes.getCode(3, 0));
  // The stored value keeps the bits of individual 2's entry, including the sign of its -0.
  EXPECT_TRUE(sameBits(-0.0f, codes.getValue(0, codes.getCode(2, 0))[2]));
  EXPECT_FALSE(codes.isCoded(1)) << "three values and missing do not fit in three codes";
  EXPECT_EQ(0, codes.getNumValues(1));
}

}  // namespace
