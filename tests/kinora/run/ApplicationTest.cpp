/*
 * Checks the joint parent-offspring scorer and the Application against reference formulas, bit for
 * bit, plus start-up behaviour read from a small written population file. JointScorer is fed
 * log-scale loci converted by locusOf from LogLocus values built with logLocus, and compared with
 * referenceScore on the same LogLocus inputs. The ApplicationTest fixture writes a population file
 * and an eligibility list, then calls startUp. Later checks read back ID lookups, mate
 * eligibility, log-scale genotypes, reference and Hardy-Weinberg background frequencies, the
 * sample-size tally of computeJoint, and similarity scores from two code paths in both orders.
 */
#include "kinora/run/Application.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KinoraTestSupport.h"
#include "tests/support/GenotypeLoci.h"
#include "kinora/scoring/JointScorer.h"
#include "kinora/similarity/SimilarityScorer.h"

using namespace kinoratest;

namespace {

const float INF = std::numeric_limits<float>::infinity();

// memcmp of the object bytes, so -0 and +0 differ and NaNs of the same bits compare equal, which
// plain == would not give.
bool sameBits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// Only the three entries are copied; the missing flag is dropped, so a Locus shows missingness
// only through its entries, all -infinity for MISSING_LOCUS.
Locus locusOf(const LogLocus& source) {
  Locus locus;
  for (int k = 0; k < 3; ++k) locus[k] = source.entries[k];
  return locus;
}

// A zero probability gives an entry of -infinity and a negative one gives NaN; only entry 0
// decides missingness, so logLocus(0.8, -0.1, 0.3) is a present locus holding a NaN entry.
LogLocus logLocus(float p0, float p1, float p2) {
  LogLocus locus;
  locus.entries[0] = std::log(p0);
  locus.entries[1] = std::log(p1);
  locus.entries[2] = std::log(p2);
  locus.missing = !std::isfinite(locus.entries[0]);
  return locus;
}

const LogLocus MISSING_LOCUS = {true, {-INF, -INF, -INF}};

TEST(JointScorer, SiteScoresMatchTheFormulaBitForBit) {
  struct Case {
    const char* name;
    LogLocus mother, father, child;
    float refFreq;
    bool useMotherMissing;
  };
  std::vector<Case> cases = {
      {"plain", logLocus(0.8f, 0.15f, 0.05f), logLocus(0.3f, 0.6f, 0.1f), logLocus(0.5f, 0.45f, 0.05f), 0.7f, false},
      {"zero entries", logLocus(0.9f, 0.1f, 0.0f), logLocus(0.2f, 0.0f, 0.8f), logLocus(0.6f, 0.4f, 0.0f), 0.35f,
       false},
      {"mother missing", MISSING_LOCUS, logLocus(0.3f, 0.6f, 0.1f), logLocus(0.5f, 0.45f, 0.05f), 0.25f, true},
      {"fixed site", MISSING_LOCUS, logLocus(0.9f, 0.05f, 0.05f), logLocus(0.95f, 0.03f, 0.02f), 1.0f, true},
      {"nan entry", logLocus(0.8f, -0.1f, 0.3f), logLocus(0.3f, 0.6f, 0.1f), logLocus(0.5f, 0.45f, 0.05f), 0.5f, false},
  };
  // Each case builds its own scorer and first sets an empty frequency vector, so replacing earlier
  // frequencies is tested too.
  for (const Case& c : cases) {
    JointScorer scorer;
    scorer.setRefFreqs(KESTO::Vector<float>());
    KESTO::Vector<float> refFreqs;
    refFreqs.push_back(c.refFreq);
    scorer.setRefFreqs(refFreqs);
    Locus mother = locusOf(c.mother), father = locusOf(c.father), child = locusOf(c.child);
    int used = -1;
    float actual = scorer.score(&mother, &child, &father, 1, c.useMotherMissing, used);
    int expectedUsed = -1;
    float expected = referenceScore({c.mother}, {c.child}, {c.father}, {c.refFreq}, c.useMotherMissing, expectedUsed);
    EXPECT_TRUE(sameBits(expected, actual)) << c.name << ": " << expected << " vs " << actual;
    // One site is used in every case, including those whose mother is missing, since all of them
    // pass useMotherMissing as true.
    EXPECT_EQ(1, used) << c.name;
  }
}

// Site 0 is complete, site 1 lacks the mother, site 2 the child and site 3 the father, so used is
// 1 without useMotherMissing and 2 with it; a missing child or father is always skipped.
TEST(JointScorer, SkipsSitesAndAveragesOverTheRest) {
  JointScorer scorer;
  KESTO::Vector<float> refFreqs;
  for (float p : {0.6f, 0.5f, 0.3f, 0.8f}) refFreqs.push_back(p);
  scorer.setRefFreqs(refFreqs);
  std::vector<LogLocus> mother = {logLocus(0.8f, 0.1f, 0.1f), MISSING_LOCUS, logLocus(0.2f, 0.7f, 0.1f),
                                  logLocus(0.3f, 0.3f, 0.4f)};
  std::vector<LogLocus> child = {logLocus(0.5f, 0.4f, 0.1f), logLocus(0.1f, 0.8f, 0.1f), MISSING_LOCUS,
                                 logLocus(0.2f, 0.5f, 0.3f)};
  std::vector<LogLocus> father = {logLocus(0.1f, 0.8f, 0.1f), logLocus(0.4f, 0.4f, 0.2f), logLocus(0.3f, 0.3f, 0.4f),
                                  MISSING_LOCUS};
  std::vector<Locus> m, c, f;
  for (int j = 0; j < 4; ++j) {
    m.push_back(locusOf(mother[j]));
    c.push_back(locusOf(child[j]));
    f.push_back(locusOf(father[j]));
  }
  std::vector<float> freqs(refFreqs.begin(), refFreqs.end());
  for (bool useMotherMissing : {false, true}) {
    int used = 0, expectedUsed = 0;
    float actual = scorer.score(m.data(), c.data(), f.data(), 4, useMotherMissing, used);
    float expected = referenceScore(mother, child, father, freqs, useMotherMissing, expectedUsed);
    EXPECT_EQ(useMotherMissing ? 2 : 1, used);
    EXPECT_EQ(expectedUsed, used);
    EXPECT_TRUE(sameBits(expected, actual)) << expected << " vs " << actual;
  }
  int used = -1;
  // With zero sites there is nothing to average over: the score is NaN and used is 0.
  EXPECT_TRUE(std::isnan(scorer.score(m.data(), c.data(), f.data(), 0, true, used)));
  EXPECT_EQ(0, used);
}

// Site scores are computed sixteen at a time; totals over site counts around
// that size, with missing loci and zero probabilities (terms of -infinity),
// must still be the formula's.
TEST(JointScorer, ManySitesScoredTogetherMatchTheFormulaBitForBit) {
  // A fixed seed keeps the random loci, and so any failure, reproducible.
  std::mt19937 generator(11);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  auto randomLocus = [&]() {
    float u = uniform(generator);
    // About one locus in ten is MISSING_LOCUS.
    if (u < 0.1f) return MISSING_LOCUS;
    // For u from 0.1 to 0.2 entry 0 is log(0), which is -infinity, so logLocus also marks that
    // locus missing while entries 1 and 2 stay finite.
    float p0 = u < 0.2f ? 0.0f : uniform(generator), p1 = uniform(generator), p2 = uniform(generator);
    float sum = p0 + p1 + p2;
    return logLocus(p0 / sum, p1 / sum, p2 / sum);
  };
  // 15, 16 and 17 sit around one batch of sixteen; 33 is two full batches and one site over; 100
  // is six batches and a tail of four.
  for (int numSites : {15, 16, 17, 33, 100}) {
    std::vector<LogLocus> mother, child, father;
    std::vector<float> freqs;
    std::vector<Locus> m, c, f;
    KESTO::Vector<float> refFreqs;
    for (int j = 0; j < numSites; ++j) {
      mother.push_back(randomLocus());
      child.push_back(randomLocus());
      father.push_back(randomLocus());
      // Frequencies stay within 0.05 to 0.95.
      freqs.push_back(0.05f + 0.9f * uniform(generator));
      refFreqs.push_back(freqs.back());
      m.push_back(locusOf(mother.back()));
      c.push_back(locusOf(child.back()));
      f.push_back(locusOf(father.back()));
    }
    JointScorer scorer;
    scorer.setRefFreqs(refFreqs);
    for (bool useMotherMissing : {false, true}) {
      int used = 0, expectedUsed = 0;
      float actual = scorer.score(m.data(), c.data(), f.data(), numSites, useMotherMissing, used);
      float expected = referenceScore(mother, child, father, freqs, useMotherMissing, expectedUsed);
      EXPECT_EQ(expectedUsed, used) << numSites << " sites";
      EXPECT_TRUE(sameBits(expected, actual)) << numSites << " sites: " << expected << " vs " << actual;
    }
  }
}

/** An Application started on a small population file. */
class ApplicationTest : public ::testing::Test {
protected:
  // The list file is written even when empty, but the eligibility flag passed to startUp is true
  // only for a non-empty list.
  void start(const std::vector<Sample>& samples, const std::string& eligibilityList = "") {
    std::string population = writeFile("app_pop.txt", populationText(SITES, samples));
    std::string list = writeFile("app_list.txt", eligibilityList);
    application.startUp(population, reader, !eligibilityList.empty(), list);
  }

  // Three sites with frequencies 0.3, 0.5 and 0.2; after start-up the reference frequency of a
  // site is one minus its value (0.7 for site 0).
  Sites SITES = {{"0.3", "0.5", "0.2"}};
  KinReader reader;
  Application application;
};

// The ID index was a fixed table of 997 chains: a list of 10^6 lines took 32 s.
// It now grows with the population and still resolves a shared ID to its last member.
TEST_F(ApplicationTest, ManyIdsEachResolveToTheirLastMember) {
  // IDs I0 to I999 occur twice, at k and k + 4000, and I1000 to I3999 once.
  const int members = 5000, distinct = 4000;
  std::vector<Sample> samples;
  for (int i = 0; i < members; ++i)
    samples.push_back({"I" + std::to_string(i % distinct), {{800, 100, 100}, {300, 300, 400}, {100, 100, 800}}});
  start(samples);
  for (int k = 0; k < distinct; ++k) {
    // For k = 999 the last member is 4999; for k = 1000 there is only member 1000.
    int last = k + distinct < members ? k + distinct : k;
    ASSERT_EQ(last, application.lookupID("I" + std::to_string(k))) << k;
  }
  // I4000 is never written, so it has no index.
  EXPECT_EQ(-1, application.lookupID("I" + std::to_string(distinct)));
}

TEST_F(ApplicationTest, LaterOfTwoEqualIdsWinsAndUnknownIdsHaveNoIndex) {
  start({{"A", {{800, 100, 100}, {300, 300, 400}, {100, 100, 800}}},
         {"B", {{700, 200, 100}, {300, 400, 300}, {-1, 0, 0}}},
         {"A", {{600, 300, 100}, {200, 300, 500}, {50, 150, 800}}}});
  EXPECT_EQ(2, application.lookupID("A"));
  EXPECT_EQ(1, application.lookupID("B"));
  EXPECT_EQ(-1, application.lookupID("Ghost"));
  EXPECT_EQ(-1, application.lookupID("Ghost"));
  EXPECT_EQ(-1, application.lookupID(""));
  // Without a list everyone may mate, the diagonal and strangers included.
  EXPECT_TRUE(application.areEligibleMates("A", "A"));
  EXPECT_TRUE(application.areEligibleMates("B", "A"));
  EXPECT_TRUE(application.areEligibleMates("Ghost", "A"));
  // The population is in the log scale after start-up.
  EXPECT_TRUE(sameBits(std::log(0.8f), (*application.getPopulation()[0]).getGenotype()[0][0]));
  EXPECT_TRUE(application.getPopulation()[1]->getGenotype()[2].isMissing());
  ASSERT_EQ(3u, application.getRefFreqs().size());
  EXPECT_EQ(1.0f - 0.3f, application.getRefFreqs()[0]);
}

TEST_F(ApplicationTest, ComputeJointRecordsOnlyEligiblePairs) {
  // The list makes M F and M G eligible; H is not paired with M and C is the child.
  start({{"M", {{800, 100, 100}, {300, 300, 400}, {100, 100, 800}}},
         {"F", {{700, 200, 100}, {300, 400, 300}, {200, 300, 500}}},
         {"G", {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
         {"H", {{600, 300, 100}, {200, 300, 500}, {50, 150, 800}}},
         {"C", {{500, 400, 100}, {200, 600, 200}, {100, 300, 600}}}},
        "M F\nM G\n");
  Population& population = application.getPopulation();
  Individual& mother = *population[0];
  Individual& child = *population[4];
  int used = -1;
  // The ineligible pair is refused with -infinity, no loci and no sample-size record.
  float score = application.computeJoint(mother, child, *population[3], used);
  EXPECT_EQ(-INF, score);
  EXPECT_EQ(0, used);
  EXPECT_TRUE(application.getSampleSizes().empty());

  // G is eligible but missing everywhere, so the score is NaN from zero loci, and this scoring is
  // still recorded.
  score = application.computeJoint(mother, child, *population[2], used);
  EXPECT_TRUE(std::isnan(score));
  EXPECT_EQ(0, used);

  score = application.computeJoint(mother, child, *population[1], used);
  EXPECT_TRUE(std::isfinite(score));
  EXPECT_EQ(3, used);
  // Two scorings of eligible candidates, with 0 and 3 loci.
  EXPECT_EQ(2, application.getSampleSizes().getCount());
  EXPECT_EQ(3, application.getSampleSizes().getSum());
  // With a list, an unknown ID is not eligible, unlike in the test without one.
  EXPECT_FALSE(application.areEligibleMates("Stranger", "F"));
}

TEST_F(ApplicationTest, BackgroundFrequenciesFollowHardyWeinberg) {
  start({{"A", {{800, 100, 100}, {300, 300, 400}, {100, 100, 800}}}});
  // p is the reference frequency of site 0, 0.7; the heterozygote term is written as (1 - p)(p +
  // p) so that EXPECT_EQ can compare exactly.
  float p = 1.0f - 0.3f;
  EXPECT_EQ(p * p, application.getBackgroundFreq(HOM_REF, 0));
  EXPECT_EQ((1.0f - p) * (p + p), application.getBackgroundFreq(HET, 0));
  EXPECT_EQ((1.0f - p) * (1.0f - p), application.getBackgroundFreq(HOM_ALT, 0));

  // For MISSING the call prints an internal-error line to stdout and throws the C string
  // "exiting"; both are captured and checked.
  testing::internal::CaptureStdout();
  const char* thrown = nullptr;
  try {
    application.getBackgroundFreq(MISSING, 0);
  } catch (const char* message) {
    thrown = message;
  }
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_NE(nullptr, thrown);
  EXPECT_STREQ("exiting", thrown);
  EXPECT_EQ(0u, out.find("INTERNAL ERROR in kinora at line ")) << out;
}

TEST_F(ApplicationTest, FastSimilarityEqualsTheDirectScoreInBothOrders) {
  start({{"A", {{800, 100, 100}, {300, 300, 400}, {100, 100, 800}}},
         {"B", {{700, 200, 100}, {300, 400, 300}, {-1, 0, 0}}},
         {"Z", {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
         {"D", {{600, 300, 100}, {200, 300, 500}, {50, 150, 800}}},
         {"E", {{333, 333, 334}, {10, 980, 10}, {450, 450, 100}}},
         {"F", {{1000, 0, 0}, {0, 1000, 0}, {250, 500, 250}}}});
  Population& population = application.getPopulation();
  SimilarityScorer fast(population);
  int n = population.size();
  std::vector<float> row(n);
  // Every ordered pair is checked against referenceSimilarity through computeSScore in both
  // orders, through fast.score in both orders and through the row filled by scoreRow.
  for (int a = 0; a < n; ++a) {
    fast.scoreRow(a, 0, row.data());
    for (int b = 0; b < n; ++b) {
      float direct = testsupport::referenceSimilarity(testsupport::logLociOf(population[a]->getGenotype()),
                                                      testsupport::logLociOf(population[b]->getGenotype()));
      EXPECT_TRUE(sameBits(direct, application.computeSScore(*population[a], *population[b]))) << a << "," << b;
      EXPECT_TRUE(sameBits(direct, fast.score(a, b))) << a << "," << b;
      EXPECT_TRUE(sameBits(direct, fast.score(b, a))) << a << "," << b;
      EXPECT_TRUE(sameBits(direct, row[b])) << a << "," << b;
      EXPECT_TRUE(sameBits(direct, application.computeSScore(*population[b], *population[a]))) << a << "," << b;
    }
  }
  EXPECT_TRUE(std::isnan(fast.score(2, 2)));
}

}  // namespace
