// Both-parents scoring: the pair score against the father formula, the
// shared-value scan against the plain pair-by-pair evaluation, and the
// result lines of the inference.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FiveSiteFixture.h"
#include "KinoraTestSupport.h"
#include "kinora/bothparents/BothParentsInference.h"
#include "kinora/bothparents/CandidatePairs.h"
#include "kinora/scoring/JointScorer.h"
#include "kinora/bothparents/ParentPairScan.h"
#include "kinora/bothparents/ParentPairScorer.h"
#include "kinora/run/ProgressLine.h"
#include "kinora/run/SampleSizeTally.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "KESTO/WorkerPool.h"
#include "popfile/KinReader.h"

using namespace kinoratest;

namespace {

// Compares the raw bit patterns, so 0.0f and -0.0f differ and two NaNs match only with equal
// payloads; callers that accept any pair of NaNs test isnan separately.
bool sameBits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

/** A population file's individuals in the log scale, with the scorer of its sites. */
struct LoadedPopulation {
  KinReader reader;
  std::unique_ptr<Population> population;
  JointScorer scorer;

  // The text goes through the same reader whose reference frequencies then feed the scorer, so the
  // scorer's site count equals the number of loci the population was read with.
  LoadedPopulation(const Sites& sites, const std::vector<Sample>& samples) {
    std::istringstream in(populationText(sites, samples));
    population.reset(reader.loadPopulation(in));
    population->logify();
    scorer.setRefFreqs(reader.getRefFreqs());
  }
  // Points into the individual's genotype storage, so the pointer stays valid only as long as the
  // population does.
  const Locus* loci(int i) const { return (*population)[i]->getGenotype().data(); }
  int numSites() const { return scorer.getNumSites(); }
};

/** Deterministic draws for the random fixtures. */
class Draws {
public:
  explicit Draws(unsigned seed) : state(seed) {}
  // Returns a value in [0, n) taken from the high bits of the updated state; n must be positive.
  int below(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<unsigned>(n));
  }

private:
  unsigned state;
};

/**
 * Individuals whose loci come from a small pool of values, so that many
 * share a value at a site; about one locus in six is missing, and the last
 * individual has no data at all.
 */
std::vector<Sample> sharedValueSamples(int numIndividuals, int numSites, unsigned seed) {
  // Per-mille triples; the last entry has the shape of a missing locus, so a pool draw can also
  // give missing data.
  const std::vector<std::vector<int>> pool = {{800, 150, 50}, {100, 700, 200}, {50, 250, 700}, {333, 333, 334},
                                              {980, 10, 10},  {10, 10, 980},   {500, 500, 0},  {Z, 0, 0}};
  Draws draws(seed);
  std::vector<Sample> samples;
  for (int i = 0; i < numIndividuals; ++i) {
    Sample sample{"I" + std::to_string(i), {}};
    for (int j = 0; j < numSites; ++j) {
      // For the last individual the || short-circuits, so neither the one-in-six draw nor the pool
      // draw is consumed and the draw sequence shifts.
      bool missing = i == numIndividuals - 1 || draws.below(6) == 0;
      sample.loci.push_back(missing ? std::vector<int>{Z, 0, 0} : pool[draws.below(static_cast<int>(pool.size()))]);
    }
    samples.push_back(sample);
  }
  return samples;
}

Sites sitesWithFrequencies(int numSites) {
  Sites sites;
  // The alternative frequencies rise evenly from 0.05; for 40 sites, site 20 gets 0.05 + 0.9 * 20
  // / 40 = 0.5.
  for (int j = 0; j < numSites; ++j) sites.altFreqs.push_back(std::to_string(0.05 + 0.9 * j / numSites));
  return sites;
}

TEST(ParentPairScorer, MatchesTheFormulaAndTheFatherScore) {
  const int numSites = 40;
  Sites sites = sitesWithFrequencies(numSites);
  std::vector<Sample> samples = sharedValueSamples(6, numSites, 7);
  LoadedPopulation loaded(sites, samples);
  // The reference formula takes the frequencies as a plain float vector.
  std::vector<float> refFreqs(loaded.reader.getRefFreqs().begin(), loaded.reader.getRefFreqs().end());
  const int child = 0;
  for (bool useMissingParent : {false, true}) {
    for (int a = 1; a < 6; ++a) {
      for (int b = 1; b < 6; ++b) {
        if (a == b) continue;
        // The two counts start at different values, so an out-parameter left unwritten cannot pass
        // the equality check.
        int used = -1, expectedUsed = -2;
        float actual = ParentPairScorer::score(loaded.scorer, loaded.loci(a), loaded.loci(b), loaded.loci(child),
                                               numSites, useMissingParent, used);
        float expected =
            testsupport::referenceParentPairScore(logLoci(samples[a]), logLoci(samples[b]), logLoci(samples[child]),
                                                  refFreqs, useMissingParent, expectedUsed);
        EXPECT_EQ(expectedUsed, used) << a << "," << b;
        EXPECT_TRUE(sameBits(expected, actual) || (std::isnan(expected) && std::isnan(actual)))
            << a << "," << b << ": " << expected << " vs " << actual;
        // The father score scores the same sites when the father has data wherever the mother has.
        int fatherUsed = 0;
        float fatherScore = loaded.scorer.score(loaded.loci(a), loaded.loci(child), loaded.loci(b), numSites,
                                                useMissingParent, fatherUsed);
        // Father and pair scores are compared only when both used the same loci; otherwise they
        // average over different sites.
        if (fatherUsed == used) {
          EXPECT_TRUE(sameBits(fatherScore, actual) || std::isnan(actual)) << a << "," << b;
        }
      }
    }
  }
}

TEST(ParentPairScorer, TheTwoOrdersOfAPairAgreeUpToRounding) {
  const int numSites = 60;
  std::vector<Sample> samples = sharedValueSamples(5, numSites, 11);
  LoadedPopulation loaded(sitesWithFrequencies(numSites), samples);
  for (bool useMissingParent : {false, true}) {
    for (int a = 1; a < 4; ++a) {
      for (int b = a + 1; b < 4; ++b) {
        int usedAB = 0, usedBA = 0;
        float ab = ParentPairScorer::score(loaded.scorer, loaded.loci(a), loaded.loci(b), loaded.loci(0), numSites,
                                           useMissingParent, usedAB);
        float ba = ParentPairScorer::score(loaded.scorer, loaded.loci(b), loaded.loci(a), loaded.loci(0), numSites,
                                           useMissingParent, usedBA);
        EXPECT_EQ(usedAB, usedBA);
        // The tolerance is relative to the score, so a score of exactly 0 must match exactly.
        EXPECT_NEAR(ab, ba, 1e-5f * std::fabs(ab)) << a << "," << b;
      }
    }
  }
}

// Every pair of a population with shared values, missing loci and an
// individual without data, under a list that leaves some pairs out; codes
// holding at most three values push most sites to the pair-by-pair path.
TEST(ParentPairScan, EqualsThePlainEvaluationBitForBit) {
  const int numIndividuals = 14, numSites = 300;
  std::vector<Sample> samples = sharedValueSamples(numIndividuals, numSites, 3);
  LoadedPopulation loaded(sitesWithFrequencies(numSites), samples);
  const Population& population = *loaded.population;
  // Pairs are numbered with i < j; for 14 individuals that gives 14 * 13 / 2 = 91.
  CandidatePairs all(numIndividuals, [](int, int) { return true; });
  // Leaves out, for example, (0, 3) since 0 + 6 is divisible by 3, and keeps (1, 2) since 5 is
  // not.
  CandidatePairs some(numIndividuals, [](int i, int j) { return (i + 2 * j) % 3 != 0; });
  ASSERT_EQ(numIndividuals * (numIndividuals - 1) / 2, all.size());
  // The single-threaded pool only builds the value codes; the scans below vary their own thread
  // count.
  KESTO::WorkerPool onePool(1);
  for (int maxValues : {SiteValueCodes::MAX_VALUES, 3}) {
    SiteValueCodes codes(population, numSites, onePool, maxValues);
    for (const CandidatePairs* pairs : {&all, &some}) {
      for (bool useMissingParent : {false, true}) {
        ParentPairScan scan(loaded.scorer, population, codes, *pairs, useMissingParent);
        // Each thread count must give the same bits, so the work split cannot change any sum.
        for (int threads : {1, 2, 3}) {
          KESTO::WorkerPool pool(threads);
          // Prefilled with -1 so an entry the scan never writes shows up as a wrong count or
          // total.
          std::vector<float> totals(pairs->size(), -1.0f);
          std::vector<int> counts(pairs->size(), -1);
          const int child = 1;
          scan.scan(loaded.loci(child), totals.data(), counts.data(), pool);
          for (long p = 0; p < pairs->size(); ++p) {
            int i = pairs->first(p), j = pairs->second(p);
            int used = -1;
            float expected = ParentPairScorer::score(loaded.scorer, loaded.loci(i), loaded.loci(j), loaded.loci(child),
                                                     numSites, useMissingParent, used);
            // The scan reports a total and a count per pair; their quotient must round exactly
            // like the pair scorer's own mean.
            float actual = totals[p] / static_cast<float>(counts[p]);
            ASSERT_EQ(used, counts[p]) << i << "," << j;
            ASSERT_TRUE(sameBits(expected, actual) || (std::isnan(expected) && std::isnan(actual)))
                << "pair " << i << "," << j << " maxValues " << maxValues << " -m " << useMissingParent << " threads "
                << threads << ": " << expected << " vs " << actual;
          }
        }
      }
    }
  }
}

TEST(CandidatePairs, NumbersPairsRowByRow) {
  // Drops every pair with 1 first or 3 second; for example (0, 3) and (1, 2) are both left out.
  CandidatePairs pairs(5, [](int i, int j) { return i != 1 && j != 3; });
  // Rows: 0 -> 1, 2, 4; 1 -> none; 2 -> 4; 3 -> 4.
  ASSERT_EQ(5, pairs.size());
  std::vector<std::pair<int, int>> expected = {{0, 1}, {0, 2}, {0, 4}, {2, 4}, {3, 4}};
  for (long p = 0; p < pairs.size(); ++p) {
    EXPECT_EQ(expected[p].first, pairs.first(p)) << p;
    EXPECT_EQ(expected[p].second, pairs.second(p)) << p;
  }
  // Row 1 is empty, so its start equals the start of row 2.
  EXPECT_EQ(pairs.rowBegin(1), pairs.rowBegin(2));
  // One individual has no pairs at all.
  EXPECT_EQ(0, CandidatePairs(1, [](int, int) { return true; }).size());
}

// 100,000 individuals without -e reached 16.8 GB before the refusal: with
// every pair allowed the count is refused before any pair is stored, and with
// a list as soon as one pair too many is found.
TEST(CandidatePairs, TooManyPairsAreRefusedBeforeTheyAreStored) {
  // Counts calls to the predicate, so the check below proves the refusal came before any pair was
  // tested.
  long asked = 0;
  auto counting = [&asked](int, int) {
    ++asked;
    return true;
  };
  try {
    CandidatePairs(100000, counting, true);
    FAIL() << "not refused";
  } catch (const KESTO::String& message) {
    // 100000 * 99999 / 2 = 4999950000 pairs.
    EXPECT_EQ("Too many candidate pairs of parents (4999950000); restrict them with a mating eligibility list (-e)",
              message);
  }
  EXPECT_EQ(0, asked);
  // Five individuals give 5 * 4 / 2 = 10 pairs, exactly the limit, so nothing is refused.
  EXPECT_EQ(10, CandidatePairs(5, counting, true, 10).size());
  try {
    // With row 1 excluded the rows hold 4 + 0 + 2 + 1 = 7 pairs, one more than the limit of 6.
    CandidatePairs(
        5, [](int i, int) { return i != 1; }, false, 6);
    FAIL() << "not refused";
  } catch (const KESTO::String& message) {
    EXPECT_EQ(0u, message.find("Too many candidate pairs of parents (more than 6); ")) << message;
  }
  EXPECT_EQ(7, CandidatePairs(
                   5, [](int i, int) { return i != 1; }, false, 7)
                   .size());
}

// -b showed no progress line on a terminal, as the father mode does.
TEST(BothParentsInference, ProgressLineCountsTheChildrenAndIsErasedBeforeEachResult) {
  // Four individuals give six candidate pairs for the child.
  LoadedPopulation loaded(FIVE_SITES, {MOTHER, CANDIDATES[0], CANDIDATES[1], CANDIDATES[2]});
  KESTO::WorkerPool pool(1);
  SiteValueCodes codes(*loaded.population, loaded.numSites(), pool);
  std::ostringstream results, terminal;
  ProgressLine progress(terminal, true);
  BothParentsInference::Settings settings;
  settings.progress = &progress;
  BothParentsInference inference(*loaded.population, loaded.scorer, codes,
                                 CandidatePairs(loaded.population->size(), [](int, int) { return true; }), pool,
                                 settings, results);
  // The same child twice, so two results are expected.
  std::istringstream children(individualLine(CHILD) + individualLine(CHILD));
  SampleSizeTally sampleSizes;
  EXPECT_EQ(2, inference.inferChildren(children, loaded.reader, 0, 1000, sampleSizes));
  // The first progress text starts with a carriage return so it overwrites the line in place.
  EXPECT_EQ(0u, terminal.str().find("\rkinora: 1 child(ren) done")) << terminal.str();
  // The last four characters are a carriage return followed by the terminal's clear-to-end-of-line
  // sequence, which erases the progress line before the final result.
  EXPECT_EQ("\r\033[K", terminal.str().substr(terminal.str().size() - 4));
  std::string lines = results.str();
  // One newline per child: the progress text never leaks into the results stream.
  EXPECT_EQ(2, std::count(lines.begin(), lines.end(), '\n')) << lines;
}

}  // namespace
