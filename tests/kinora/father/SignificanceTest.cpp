// The significance simulation at the function level, with the generator's
// seed injected, against a reference evaluation written from the formulas
// (it shares no code with the program; it draws from GSL in the same order).

#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KESTO/Random.h"
#include "KinoraTestSupport.h"
#include "kinora/run/Application.h"

using namespace kinoratest;

namespace {

// Stands for the margin that does not exist when fewer than two candidates have a finite score.
const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

bool sameBits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

/** An individual line with a depth of its own at every locus. */
std::string lineWithDepths(const Sample& sample, const std::vector<int>& depths) {
  // Each locus gets its depth as a fourth comma field; a locus whose first entry is negative is
  // written as Z with no depth, but depths must still have one entry per locus.
  std::string line = "individual " + sample.id + "\t";
  for (size_t j = 0; j < sample.loci.size(); ++j) {
    const std::vector<int>& locus = sample.loci[j];
    if (locus[0] < 0) {
      line += "Z\t";
      continue;
    }
    line += std::to_string(locus[0]) + "," + std::to_string(locus[1]) + "," + std::to_string(locus[2]) + "," +
            std::to_string(depths[j]) + "\t";
  }
  return line + "\n";
}

/** One individual of the reference: log-scale loci and depths. */
struct RefIndividual {
  std::string id;
  std::vector<LogLocus> loci;
  std::vector<int> depths;
};

// A locus counts only when candidate and child have data there, and the mother too unless her
// missing loci are allowed.
bool usableLocus(const RefIndividual& candidate, const RefIndividual& child, const RefIndividual& mother, size_t j,
                 bool useMotherMissing) {
  return !candidate.loci[j].missing && !child.loci[j].missing && (useMotherMissing || !mother.loci[j].missing);
}

// The per-locus entries hold sums while they accumulate and means after division; counts holds how
// many candidates were usable at each locus.
struct RefAverage {
  std::vector<std::array<float, 3>> entries;
  std::vector<int> counts;
  float scale;
};

/** Mean linear entries of the usable candidates and the concentration scale. */
RefAverage referenceEstimate(const RefIndividual& mother, const RefIndividual& child,
                             const std::vector<RefIndividual>& candidates, bool useMotherMissing) {
  size_t numLoci = mother.loci.size();
  RefAverage average;
  average.entries.assign(numLoci, {0.0f, 0.0f, 0.0f});
  average.counts.assign(numLoci, 0);
  // Every sum is kept in float and written as a = a + b so the rounding steps follow the same
  // order as the program's own accumulation.
  float sx = 0, sxx = 0, sdx = 0, sdxx = 0, n = 0;
  for (const RefIndividual& candidate : candidates) {
    for (size_t j = 0; j < numLoci; ++j) {
      if (!usableLocus(candidate, child, mother, j, useMotherMissing)) continue;
      float q[3];
      for (int k = 0; k < 3; ++k) {
        // The exponential is taken in double and then narrowed, turning the log-scale entries back
        // into linear probabilities.
        q[k] = static_cast<float>(std::exp(static_cast<double>(candidate.loci[j].entries[k])));
        average.entries[j][k] = average.entries[j][k] + q[k];
      }
      average.counts[j] += 1;
      float x = q[0];
      float d = static_cast<float>(candidate.depths[j]);
      sx = sx + x;
      sxx = sxx + x * x;
      n = n + 1;
      sdx = sdx + d * x;
      sdxx = sdxx + (d * x) * x;
    }
  }
  // The scale is (sum x - sum x^2) / (sum d x^2 - sum d x * sum x / n); for x = 0.5, d = 2 and x =
  // 0.8, d = 4 it gives 0.41 / (3.06 - 2.73) = about 1.24. With no usable locus it is 0 / 0.
  average.scale = (sx - sxx) / (sdxx - (sdx * sx) / n);
  for (size_t j = 0; j < numLoci; ++j)
    for (int k = 0; k < 3; ++k)
      if (average.counts[j] > 0) average.entries[j][k] = average.entries[j][k] / static_cast<float>(average.counts[j]);
  return average;
}

/** Linear-scale Dirichlet draws for every usable locus of every candidate;
 *  loci that are not drawn keep {-1, -1, -1}. A locus of depth 0 draws three
 *  zeros and holds 0 / 0. */
std::vector<std::vector<std::array<float, 3>>> referenceDraws(const RefIndividual& mother, const RefIndividual& child,
                                                              const std::vector<RefIndividual>& candidates,
                                                              const RefAverage& average, bool useMotherMissing,
                                                              gsl_rng* generator) {
  std::vector<std::vector<std::array<float, 3>>> draws;
  for (const RefIndividual& candidate : candidates) {
    // Each candidate gets a row filled with the -1 marker, so loci that are skipped stay
    // recognisable.
    draws.emplace_back(mother.loci.size(), std::array<float, 3>{-1.0f, -1.0f, -1.0f});
    for (size_t j = 0; j < mother.loci.size(); ++j) {
      if (!usableLocus(candidate, child, mother, j, useMotherMissing)) continue;
      std::array<float, 3>& locus = draws.back()[j];
      float sum = 0;
      for (int k = 0; k < 3; ++k) {
        // The Dirichlet parameter is depth times scale times the mean entry; three unit-scale
        // gamma draws normalised by their sum give a Dirichlet draw. Generator calls go candidate
        // by candidate, locus by locus, entry 0, 1, 2, the order the program must follow.
        float shape = (static_cast<float>(candidate.depths[j]) * average.scale) * average.entries[j][k];
        locus[k] = static_cast<float>(gsl_ran_gamma(generator, shape, 1.0));
        sum = sum + locus[k];
      }
      for (int k = 0; k < 3; ++k) locus[k] = locus[k] / sum;
    }
  }
  return draws;
}

// A normalised draw is either non-negative or NaN from 0 / 0, so only untouched loci hold -1.
bool isDrawn(const std::array<float, 3>& locus) { return locus[0] != -1.0f; }

/** The best-minus-second margin of each replicate, and the loci counts of the scorings. */
struct RefReplicates {
  std::vector<float> deltas;
  std::vector<int> sampleSizes;
};

RefReplicates referenceReplicates(const RefIndividual& mother, const RefIndividual& child,
                                  const std::vector<RefIndividual>& candidates, const std::vector<float>& refFreqs,
                                  bool useMotherMissing, const gsl_rng_type* type, unsigned long seed, int count) {
  // The average and scale are estimated once from the observed data and reused by every replicate.
  RefAverage average = referenceEstimate(mother, child, candidates, useMotherMissing);
  gsl_rng* generator = gsl_rng_alloc(type);
  gsl_rng_set(generator, seed);
  RefReplicates result;
  for (int r = 0; r < count; ++r) {
    auto draws = referenceDraws(mother, child, candidates, average, useMotherMissing, generator);
    std::vector<float> scores;
    for (size_t i = 0; i < candidates.size(); ++i) {
      std::vector<LogLocus> loci = candidates[i].loci;
      for (size_t j = 0; j < loci.size(); ++j) {
        if (!isDrawn(draws[i][j])) continue;
        // A zero draw gives -infinity and 0 / 0 gives NaN; the next line turns either into a
        // missing locus.
        for (int k = 0; k < 3; ++k) loci[j].entries[k] = std::log(draws[i][j][k]);
        loci[j].missing = !std::isfinite(loci[j].entries[0]);
      }
      int used = 0;
      float score = referenceScore(mother.loci, child.loci, loci, refFreqs, useMotherMissing, used);
      // Every candidate's locus count is recorded, even when its score is not finite and is
      // dropped from the ranking.
      result.sampleSizes.push_back(used);
      if (std::isfinite(score)) scores.push_back(score);
    }
    std::sort(scores.begin(), scores.end(), [](float x, float y) { return x > y; });
    // Scores are sorted in descending order, so the margin is best minus second best.
    result.deltas.push_back(scores.size() < 2 ? NOT_A_NUMBER : scores[0] - scores[1]);
  }
  gsl_rng_free(generator);
  return result;
}

// Only strictly larger margins count: for deltas {0.1, 0.3, 0.5, 0.7} and margin 0.3 the value is
// 2 / 4 = 0.5. Empty deltas give 0 / 0.
float referenceValue(const std::vector<float>& deltas, float observedMargin) {
  float exceedances = 0;
  for (float delta : deltas)
    if (delta > observedMargin) exceedances = exceedances + 1;
  return exceedances / static_cast<float>(deltas.size());
}

/** Starts app on a population file written from samples with their depths. */
void startOn(Application& app, KinReader& reader, const Sites& sites, const std::vector<Sample>& samples,
             const std::vector<std::vector<int>>& depths, bool useMotherMissing, const std::string& eligibilityList) {
  std::string text = "# significance fixture\n" + lociLine(sites);
  for (size_t i = 0; i < samples.size(); ++i) text += lineWithDepths(samples[i], depths[i]);
  std::string populationFile = writeFile("significance_pop.txt", text);
  // The list file is always written; the program reads it only when the list text is not empty.
  std::string list = writeFile("significance_list.txt", eligibilityList);
  app.startUp(populationFile, reader, !eligibilityList.empty(), list);
  // Set after start-up, which loads the population the later calls work on.
  app.setUseMotherMissing(useMotherMissing);
}

/** Copies of the population's individuals, owned here. */
struct SimulatedCopy {
  // The population holds raw pointers, so owned keeps the copies alive; being declared first, it
  // is destroyed after simulated.
  explicit SimulatedCopy(Population& population) {
    for (int i = 0; i < population.size(); ++i) {
      owned.emplace_back(new Individual(*population[i]));
      simulated.add(owned.back().get());
    }
  }
  std::vector<std::unique_ptr<Individual>> owned;
  Population simulated;
};

struct GeneratorFree {
  void operator()(gsl_rng* generator) const { gsl_rng_free(generator); }
};
// Frees the generator with gsl_rng_free when the pointer goes out of scope.
typedef std::unique_ptr<gsl_rng, GeneratorFree> Generator;

Generator seeded(const gsl_rng_type* type, unsigned long seed) {
  Generator generator(gsl_rng_alloc(type));
  gsl_rng_set(generator.get(), seed);
  return generator;
}

/** Runs f, expecting the internal error; returns what it wrote to standard output. */
template <class F>
std::string internalErrorOf(F f) {
  // Standard output is captured before the call, and the capture is ended even when the expected
  // exception arrives; if nothing is thrown, thrown stays null and the check fails.
  testing::internal::CaptureStdout();
  const char* thrown = nullptr;
  try {
    f();
  } catch (const char* message) {
    thrown = message;
  }
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_STREQ("exiting", thrown);
  return out;
}

/**
 * Mother, child and candidates with varied depths and missing loci, loaded
 * through the program's start-up; the reference sees the same numbers. The
 * mother and the child are members of the population and must be skipped.
 */
class SignificanceTest : public ::testing::Test {
protected:
  static constexpr int NUM_SITES = 24;
  static constexpr int NUM_CANDIDATES = 7;

  void SetUp() override {
    unsigned state = 2024;
    // Returns a value in [0, n).
    auto next = [&state](unsigned n) {
      state = state * 1103515245u + 12345u;
      return static_cast<int>(((state >> 16) & 0x7fff) % n);
    };
    // Frequencies step by 0.03 from 0.15, so site 23 gets 0.84.
    for (int j = 0; j < NUM_SITES; ++j) sites.altFreqs.push_back(std::to_string(0.15 + 0.03 * j));
    // Mother and child come first, so they are population positions 0 and 1 and candidates start
    // at index 2.
    std::vector<std::string> ids = {"M", "C"};
    for (int i = 0; i < NUM_CANDIDATES; ++i) ids.push_back("F" + std::to_string(i));
    for (const std::string& id : ids) {
      Sample sample{id, {}};
      std::vector<int> depths;
      for (int j = 0; j < NUM_SITES; ++j) {
        // About one locus in nine is missing, marked by a negative first entry.
        if (next(9) == 0) {
          sample.loci.push_back({-1, 0, 0});
        } else {
          int favoured = next(3);
          std::vector<int> locus = {20 + next(200), 20 + next(200), 20 + next(200)};
          // The favoured entry takes the rest of 1000; with the others at 50 and 120 it gets 830,
          // so each locus sums to 1000.
          locus[favoured] = 1000 - locus[(favoured + 1) % 3] - locus[(favoured + 2) % 3];
          sample.loci.push_back(locus);
        }
        // A depth from 0 to 12 is drawn for every site, missing or not, so the draw sequence does
        // not depend on which loci are missing.
        depths.push_back(next(13));
      }
      samples.push_back(sample);
      depthsOf.push_back(depths);
    }
  }

  void start(bool useMotherMissing, const std::string& eligibilityList = "") {
    startOn(application, reader, sites, samples, depthsOf, useMotherMissing, eligibilityList);
  }

  RefIndividual reference(size_t i) { return {samples[i].id, logLoci(samples[i]), depthsOf[i]}; }

  /** The candidates the reference uses: all but the mother and the child, minus the excluded IDs. */
  std::vector<RefIndividual> referenceCandidates(const std::vector<std::string>& excluded = {}) {
    std::vector<RefIndividual> candidates;
    // Starts at 2 to skip the mother and the child.
    for (size_t i = 2; i < samples.size(); ++i)
      if (std::find(excluded.begin(), excluded.end(), samples[i].id) == excluded.end())
        candidates.push_back(reference(i));
    return candidates;
  }

  RefReplicates referenceRun(bool useMotherMissing, const gsl_rng_type* type, unsigned long seed, int count) {
    return referenceReplicates(reference(0), reference(1), referenceCandidates(), refFreqsOf(sites), useMotherMissing,
                               type, seed, count);
  }

  Individual& mother() { return *application.getPopulation()[0]; }
  Individual& child() { return *application.getPopulation()[1]; }
  /** The sum and the count of the loci counts recorded so far. */
  std::pair<int64_t, int64_t> sampleSizes() {
    return {application.getSampleSizes().getSum(), application.getSampleSizes().getCount()};
  }

  Sites sites;
  std::vector<Sample> samples;
  std::vector<std::vector<int>> depthsOf;
  KinReader reader;
  Application application;
};

TEST_F(SignificanceTest, EstimateMatchesTheReferenceBitForBit) {
  struct Case {
    const char* name;
    bool useMotherMissing;
    std::string list;
    std::vector<std::string> excluded;
  };
  std::vector<Case> cases = {
      {"all mates", false, "", {}},
      {"mother missing sites used", true, "", {}},
      {"list leaves out F2 and F5", false, "M F0\nM F1\nF3 M\nM F4\nM F6\nF2 F5\n", {"F2", "F5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Application app;
    KinReader appReader;
    startOn(app, appReader, sites, samples, depthsOf, c.useMotherMissing, c.list);
    Population& population = app.getPopulation();
    Individual average;
    // The estimate must skip the mother, the child and any candidate the list does not pair with
    // the mother.
    float scale = app.estimateParam(*population[0], *population[1], population, average);
    RefAverage expected =
        referenceEstimate(reference(0), reference(1), referenceCandidates(c.excluded), c.useMotherMissing);
    EXPECT_TRUE(sameBits(expected.scale, scale)) << expected.scale << " vs " << scale;
    EXPECT_GT(scale, 0.0f);
    ASSERT_EQ(NUM_SITES, average.getGenotype().getNumLoci());
    // The average individual carries the per-locus candidate counts in its depth field.
    EXPECT_EQ(expected.counts, std::vector<int>(average.getDepth().begin(), average.getDepth().end()));
    EXPECT_EQ("", average.getID());
    for (int j = 0; j < NUM_SITES; ++j)
      for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(sameBits(expected.entries[j][k], average.getGenotype()[j][k])) << j << "," << k;
    // Estimating alone records no sample sizes.
    EXPECT_TRUE(app.getSampleSizes().empty());
  }
}

// The draws go individuals -> loci -> entries 0, 1, 2; loci and individuals
// that are not usable keep their contents.
TEST_F(SignificanceTest, SimulatedLociAreTheReferenceDirichletDraws) {
  start(true);
  Population& population = application.getPopulation();
  Individual average;
  float scale = application.estimateParam(mother(), child(), population, average);
  RefAverage expectedAverage = referenceEstimate(reference(0), reference(1), referenceCandidates(), true);
  SimulatedCopy copy(population);
  // Two generators with the same seed, one for the program and one for the reference, so both see
  // the same stream.
  Generator generator = seeded(gsl_rng_mt19937, 4242);
  Generator referenceGenerator = seeded(gsl_rng_mt19937, 4242);
  // A second round checks that the generator continues in step, not just from a fresh seed.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    application.simulatePop(mother(), child(), average, population, copy.simulated, scale, generator.get());
    auto expected = referenceDraws(reference(0), reference(1), referenceCandidates(), expectedAverage, true,
                                   referenceGenerator.get());
    int redrawn = 0;
    for (int i = 0; i < population.size(); ++i) {
      const Genotype& drawn = copy.simulated[i]->getGenotype();
      const Genotype& original = population[i]->getGenotype();
      ASSERT_EQ(NUM_SITES, drawn.getNumLoci());
      EXPECT_EQ(population[i]->getID(), copy.simulated[i]->getID());
      for (int j = 0; j < NUM_SITES; ++j) {
        // Positions 0 and 1 are never redrawn; candidate i sits at reference index i - 2.
        bool drawnHere = i >= 2 && isDrawn(expected[i - 2][j]);
        redrawn += drawnHere;
        for (int k = 0; k < 3; ++k) {
          float want = drawnHere ? expected[i - 2][j][k] : original[j][k];
          EXPECT_TRUE(sameBits(want, drawn[j][k]))
              << i << "," << j << "," << k << ": " << want << " vs " << drawn[j][k];
        }
      }
    }
    // More than half of the 7 * 24 = 168 candidate loci, that is more than 84, must really be
    // redrawn.
    EXPECT_GT(redrawn, NUM_CANDIDATES * NUM_SITES / 2);
  }
}

// For every thread count: the value, the sample sizes, and the pivot draws
// of the replicates' sorts from the shared generator are those of the reference.
TEST_F(SignificanceTest, ValueMatchesTheReferenceForAnInjectedSeed) {
  ScopedEnv type("GSL_RNG_TYPE", nullptr);
  const int count = 40;
  for (bool useMotherMissing : {false, true}) {
    for (unsigned long seed : {0ul, 1ul, 86399ul}) {
      RefReplicates expected = referenceRun(useMotherMissing, gsl_rng_mt19937, seed, count);
      // An observed margin in the middle of the simulated ones gives a value strictly inside (0, 1).
      std::vector<float> sorted = expected.deltas;
      std::sort(sorted.begin(), sorted.end());
      // The median of the simulated margins; since ties are not counted, the value lies strictly
      // between 0 and 1.
      float margin = sorted[count / 2];
      float want = referenceValue(expected.deltas, margin);
      ASSERT_GT(want, 0.0f);
      ASSERT_LT(want, 1.0f);
      int sharedDrawAfter = -1;
      for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(std::to_string(useMotherMissing) + " seed " + std::to_string(seed) + ", " +
                     std::to_string(threads) + " threads");
        Application app;
        RunOptions options;
        options.threads = threads;
        app.setOptions(options);
        KinReader appReader;
        startOn(app, appReader, sites, samples, depthsOf, useMotherMissing, "");
        Population& population = app.getPopulation();
        // Seeds the shared generator; after the run the next draw shows whether it advanced the
        // same number of steps for every thread count.
        GSL::Random::seed(3);
        float value = app.computeSignificance(*population[0], *population[1], population, count, margin, seed);
        EXPECT_TRUE(sameBits(want, value)) << want << " vs " << value;
        int sharedDraw = KESTO::RandomNumber(1 << 30);
        if (sharedDrawAfter >= 0) {
          EXPECT_EQ(sharedDrawAfter, sharedDraw) << "the sorts drew other pivots";
        }
        sharedDrawAfter = sharedDraw;
        // Every replicate's scorings add to the sample sizes.
        EXPECT_EQ(static_cast<int64_t>(expected.sampleSizes.size()), app.getSampleSizes().getCount());
        EXPECT_EQ(std::accumulate(expected.sampleSizes.begin(), expected.sampleSizes.end(), int64_t(0)),
                  app.getSampleSizes().getSum());
        // The same seed gives the same value; a seed from the environment changes nothing.
        ScopedEnv environmentSeed("GSL_RNG_SEED", "987654");
        // The explicit seed wins over GSL_RNG_SEED, so the value is bit-identical.
        float again = app.computeSignificance(*population[0], *population[1], population, count, margin, seed);
        EXPECT_TRUE(sameBits(value, again));
      }
    }
  }
}

TEST_F(SignificanceTest, EnvironmentChoosesTheGeneratorType) {
  struct Case {
    const char* name;
    const gsl_rng_type* type;
  };
  for (const Case& c :
       {Case{"taus2", gsl_rng_taus2}, Case{"ranlux", gsl_rng_ranlux}, Case{"mt19937", gsl_rng_mt19937}}) {
    SCOPED_TRACE(c.name);
    ScopedEnv type("GSL_RNG_TYPE", c.name);
    Application app;
    KinReader appReader;
    startOn(app, appReader, sites, samples, depthsOf, false, "");
    const int count = 30;
    RefReplicates expected = referenceRun(false, c.type, 555, count);
    std::vector<float> sorted = expected.deltas;
    std::sort(sorted.begin(), sorted.end());
    // A margin at the lower third, so the value depends on which generator type was used.
    float margin = sorted[count / 3];
    Population& population = app.getPopulation();
    float value = app.computeSignificance(*population[0], *population[1], population, count, margin, 555);
    EXPECT_TRUE(sameBits(referenceValue(expected.deltas, margin), value)) << value;
  }
}

TEST_F(SignificanceTest, UnknownGeneratorTypeThrowsBeforeAnyReplicate) {
  start(false);
  {
    ScopedEnv type("GSL_RNG_TYPE", "no-such-generator");
    testing::internal::CaptureStderr();  // GSL lists the valid types there
    std::string thrown;
    try {
      // Throws before any replicate, so no sample size is recorded.
      application.computeSignificance(mother(), child(), application.getPopulation(), 10, 0.0f, 1);
    } catch (const KESTO::String& message) {
      thrown = message;
    }
    std::string gslText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, thrown.find("GSL error: unknown generator")) << thrown;
    EXPECT_NE(std::string::npos, gslText.find("GSL_RNG_TYPE=no-such-generator not recognized")) << gslText;
    EXPECT_TRUE(application.getSampleSizes().empty());
  }
  // The next pair sets the generator up again.
  float value = application.computeSignificance(mother(), child(), application.getPopulation(), 10, 0.0f, 1);
  EXPECT_GE(value, 0.0f);
  EXPECT_LE(value, 1.0f);
}

// No value without a margin or without replicates; a negative count runs no
// replicate and gives 0 / count.
TEST_F(SignificanceTest, CountsAndMarginsWithoutReplicates) {
  start(false);
  Population& population = application.getPopulation();
  // A NaN margin gives NaN without running replicates.
  float value = application.computeSignificance(mother(), child(), population, 5, NOT_A_NUMBER, 7);
  EXPECT_TRUE(std::isnan(value));
  value = application.computeSignificance(mother(), child(), population, 0, 0.1f, 7);
  EXPECT_TRUE(std::isnan(value));
  for (int count : {-1, -25}) {
    value = application.computeSignificance(mother(), child(), population, count, 0.1f, 7);
    // No replicate runs, so the value is 0 divided by a negative count, which is -0; the next
    // check tells it apart from +0.
    EXPECT_EQ(0.0f, value) << count;
    EXPECT_TRUE(std::signbit(value)) << count;
  }
  EXPECT_TRUE(application.getSampleSizes().empty());
}

// Regression: a scale that is not finite and positive used to reach GSL's
// gamma sampler as a shape it cannot draw (a negative shape of large size
// overflows the stack, a shape that is not a number never returns).
TEST_F(SignificanceTest, ScalesAndShapesThatCannotBeDrawnRunNoReplicate) {
  start(false);
  Population& population = application.getPopulation();
  Individual average;
  float scale = application.estimateParam(mother(), child(), population, average);
  ASSERT_TRUE(application.hasDrawableShapes(mother(), child(), average, population, scale));
  const float INF = std::numeric_limits<float>::infinity();
  // Besides non-finite, negative and zero scales, a finite but huge scale is refused too.
  for (float bad : {NOT_A_NUMBER, INF, -INF, -1e30f, -scale, 0.0f, -0.0f, 3e38f}) {
    EXPECT_FALSE(application.hasDrawableShapes(mother(), child(), average, population, bad)) << bad;
  }
  // simulatePop itself refuses such a shape instead of handing it to GSL.
  SimulatedCopy copy(population);
  Generator generator = seeded(gsl_rng_mt19937, 1);
  std::string out = internalErrorOf([&]() {
    // A shape that cannot be drawn makes simulatePop print an internal error and throw "exiting"
    // instead of calling GSL.
    application.simulatePop(mother(), child(), average, population, copy.simulated, -1e30f, generator.get());
  });
  EXPECT_EQ(0u, out.find("INTERNAL ERROR in kinora at line ")) << out;

  struct Case {
    const char* name;
    int individual, site;  // the locus whose depth or entry is changed
    int depth;
    std::vector<int> locus;
  };
  std::vector<Case> cases = {
      {"negative depth", 4, 3, -6, {}},
      {"negative per-mille entry", 5, 7, -1, {800, -50, 250}},
      {"no depths at all", -1, -1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Sample> changed = samples;
    std::vector<std::vector<int>> depths = depthsOf;
    // An individual of -1 sets every depth to zero; a depth of -1 leaves the depth as drawn, so
    // only the locus changes.
    if (c.individual < 0) {
      for (std::vector<int>& row : depths) std::fill(row.begin(), row.end(), 0);
    } else {
      if (c.depth != -1) depths[c.individual][c.site] = c.depth;
      if (!c.locus.empty()) changed[c.individual].loci[c.site] = c.locus;
      // The changed locus must still hold data, or it would not be used at all.
      ASSERT_GE(changed[c.individual].loci[c.site][0], 0);
    }
    Application app;
    KinReader appReader;
    startOn(app, appReader, sites, changed, depths, false, "");
    Population& other = app.getPopulation();
    // The huge count finishes at once because no replicate is run.
    float value = app.computeSignificance(*other[0], *other[1], other, 1000000, 0.0f, 3);
    EXPECT_TRUE(std::isnan(value)) << value;
    EXPECT_TRUE(app.getSampleSizes().empty());
  }
}

// Depth high where the reference genotype is unlikely and zero where it is
// likely: the denominator of the scale is negative.
TEST(Significance, NegativeScaleRunsNoReplicate) {
  Sites sites = {{"0.4", "0.6"}};
  std::vector<Sample> samples = {{"M", {{600, 300, 100}, {300, 400, 300}}}, {"C", {{500, 400, 100}, {200, 500, 300}}}};
  std::vector<std::vector<int>> depths = {{5, 5}, {5, 5}};
  for (int i = 0; i < 4; ++i) {
    samples.push_back({"F" + std::to_string(i), {{900, 50, 50}, {100, 450, 450}}});
    // Depth 0 where the first entry is about 0.9 and 100 where it is about 0.1: sums of about 4,
    // 3.28, 40 and 4 over eight loci give a denominator near 4 - 40 * 4 / 8 = -16 and a scale near
    // 0.72 / -16.
    depths.push_back({0, 100});
  }
  Application app;
  KinReader reader;
  startOn(app, reader, sites, samples, depths, false, "");
  Population& population = app.getPopulation();
  Individual average;
  float scale = app.estimateParam(*population[0], *population[1], population, average);
  EXPECT_LT(scale, 0.0f);
  EXPECT_TRUE(std::isnan(app.computeSignificance(*population[0], *population[1], population, 50, 0.0f, 9)));
}

TEST_F(SignificanceTest, DeltaIsTheMarginOfTheSimulatedCandidates) {
  start(false);
  Population& population = application.getPopulation();
  SimulatedCopy copy(population);
  std::vector<RefIndividual> candidates = referenceCandidates();
  std::vector<float> scores;
  std::vector<int> used;
  for (const RefIndividual& candidate : candidates) {
    int count = 0;
    scores.push_back(
        referenceScore(reference(0).loci, reference(1).loci, candidate.loci, refFreqsOf(sites), false, count));
    used.push_back(count);
  }
  std::vector<float> sorted = scores;
  std::sort(sorted.begin(), sorted.end(), [](float x, float y) { return x > y; });
  // The copy is not yet simulated, so the margin must equal the one from the observed candidates.
  float delta = application.computeDelta(mother(), child(), copy.simulated);
  EXPECT_TRUE(sameBits(sorted[0] - sorted[1], delta)) << delta;
  // Each of the seven scorings adds its locus count to the sum and one to the count.
  EXPECT_EQ(std::make_pair(std::accumulate(used.begin(), used.end(), int64_t(0)), static_cast<int64_t>(used.size())),
            sampleSizes());

  // With one candidate left that has a usable locus there is no margin.
  for (int i = 3; i < population.size(); ++i)
    for (int j = 0; j < NUM_SITES; ++j) copy.simulated[i]->getGenotype()[j].makeMissing();
  delta = application.computeDelta(mother(), child(), copy.simulated);
  EXPECT_TRUE(std::isnan(delta));
  // Seven more scorings are recorded, one per candidate, even for candidates left without any
  // usable locus.
  EXPECT_EQ(2 * NUM_CANDIDATES, sampleSizes().second);
}

}  // namespace
