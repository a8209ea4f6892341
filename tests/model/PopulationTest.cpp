/*
 * Tests Population over hand-built individuals: missing fraction, genotype-frequency table,
 * sampling from it, spread of sorted locus entries, text form and log conversion. The fixture
 * creates individuals and keeps their ownership while the population holds raw pointers to them.
 * The frequency table is computed on first request or by computeGenotypeFreqs, and is not
 * refreshed when individuals are added.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "model/Population.h"

namespace {

// A small population built from per-individual lists of (p0, p1, p2) loci;
// a negative p0 stands for a missing locus. The fixture owns the individuals.
class PopulationTest : public ::testing::Test {
protected:
  struct Spec {
    float p0, p1, p2;
  };

  // Each individual is named ind plus its index and gets one site per spec. Depths stay 0. Specs
  // with a negative first entry are skipped, so those sites keep the default missing locus.
  void addIndividual(const std::vector<Spec>& loci) {
    owned.emplace_back(new Individual(KESTO::String("ind") + static_cast<int>(owned.size())));
    Individual* individual = owned.back().get();
    individual->getGenotype().resize(static_cast<int>(loci.size()));
    individual->getDepth().resize(loci.size());
    for (size_t j = 0; j < loci.size(); ++j) {
      if (loci[j].p0 < 0) continue;
      Locus& locus = individual->getGenotype()[static_cast<int>(j)];
      locus[HOM_REF] = loci[j].p0;
      locus[HET] = loci[j].p1;
      locus[HOM_ALT] = loci[j].p2;
    }
    population.add(individual);
  }

  static constexpr Spec MISSING_LOCUS = {-1, 0, 0};

  // Declared before population so that population is destroyed first, while the individuals it
  // points at still exist.
  std::vector<std::unique_ptr<Individual>> owned;
  Population population;
};

}  // namespace

TEST_F(PopulationTest, EmptyPopulationCannotCountLoci) {
  EXPECT_EQ(population.size(), 0);
  try {
    population.getNumLoci();
    FAIL() << "no exception";
  } catch (const char* message) {
    EXPECT_STREQ(message, "Can't count loci -- no individuals");
  }
  // percentMissing and getDistributions also throw a const char* on an empty population, but their
  // messages are not pinned.
  EXPECT_THROW(population.percentMissing(), const char*);
  KESTO::Array1D<float> means, stdDevs;
  EXPECT_THROW(population.getDistributions(means, stdDevs), const char*);
}

TEST_F(PopulationTest, FrequenciesOfAnEmptyPopulationAreAnInternalError) {
  testing::internal::CaptureStdout();
  EXPECT_THROW(population.computeGenotypeFreqs(), const char*);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.rfind("INTERNAL ERROR in Population at line ", 0), 0u) << printed;
}

TEST_F(PopulationTest, PercentMissingIsAFraction) {
  addIndividual({{0.5f, 0.25f, 0.25f}, MISSING_LOCUS});
  addIndividual({{0.5f, 0.25f, 0.25f}, {0.1f, 0.1f, 0.8f}});
  // One missing site out of 2 individuals × 2 sites gives 1/4 = 0.25, a fraction and not a
  // percentage.
  EXPECT_EQ(population.percentMissing(), 0.25f);
}

TEST_F(PopulationTest, GenotypeFrequencyRows) {
  // Site 0: most probable 0, 0, 2 and one missing; site 1: all missing;
  // site 2: one individual per genotype.
  addIndividual({{0.7f, 0.2f, 0.1f}, MISSING_LOCUS, {0.7f, 0.2f, 0.1f}});
  addIndividual({{0.4f, 0.4f, 0.2f}, MISSING_LOCUS, {0.2f, 0.7f, 0.1f}});
  addIndividual({{0.1f, 0.2f, 0.7f}, MISSING_LOCUS, {0.1f, 0.2f, 0.7f}});
  addIndividual({MISSING_LOCUS, MISSING_LOCUS, {0.1f, 0.1f, 0.8f}});
  // Each row is a site and each column a genotype, counted from each individual's most probable
  // genotype over the non-missing individuals only. Site 0 gives 0, 0 (a tie broken low), 2 and
  // one missing, so 2/3, 0, 1/3. Site 1 divides zero by zero and gives NaN.
  KESTO::Array2D<float>& freqs = population.getGenotypeFrequencies();
  ASSERT_EQ(freqs.getFirstDim(), 3);
  ASSERT_EQ(freqs.getSecondDim(), 3);
  EXPECT_EQ(freqs.index(0, 0), 2.0f / 3.0f);
  EXPECT_EQ(freqs.index(0, 1), 0.0f);
  EXPECT_EQ(freqs.index(0, 2), 1.0f / 3.0f);
  for (int g = 0; g < 3; ++g) EXPECT_TRUE(std::isnan(freqs.index(1, g)));
  EXPECT_EQ(freqs.index(2, 0), 0.25f);
  EXPECT_EQ(freqs.index(2, 1), 0.25f);
  EXPECT_EQ(freqs.index(2, 2), 0.5f);
}

TEST_F(PopulationTest, FrequencyTableIsCachedOnceComputed) {
  addIndividual({{0.7f, 0.2f, 0.1f}});
  EXPECT_EQ(population.getGenotypeFrequencies().index(0, 0), 1.0f);
  addIndividual({{0.1f, 0.2f, 0.7f}});
  // Still 1.0: the cached table ignores the second individual until it is computed again.
  EXPECT_EQ(population.getGenotypeFrequencies().index(0, 0), 1.0f);
  population.computeGenotypeFreqs();
  EXPECT_EQ(population.getGenotypeFrequencies().index(0, 0), 0.5f);
}

TEST_F(PopulationTest, SampleAlleleDrawsFromTheFrequencyRow) {
  addIndividual({{0.1f, 0.2f, 0.7f}, {0.7f, 0.2f, 0.1f}});
  population.computeGenotypeFreqs();
  for (int k = 0; k < 100; ++k) {
    // Each row holds a single 1.0, so every draw gives the same genotype.
    EXPECT_EQ(population.sampleAllele(0), HOM_ALT);
    EXPECT_EQ(population.sampleAllele(1), HOM_REF);
  }
}

TEST_F(PopulationTest, SampleAlleleBeforeTheTableExistsComputesIt) {
  addIndividual({{0.1f, 0.2f, 0.7f}});
  // The table is built by this first draw, with one row per site.
  EXPECT_EQ(population.sampleAllele(0), HOM_ALT);
  EXPECT_EQ(population.getGenotypeFrequencies().getFirstDim(), 1);
}

TEST_F(PopulationTest, IndividualWithFewerLociCountsTheAbsentSitesAsMissing) {
  addIndividual({{0.7f, 0.2f, 0.1f}, {0.7f, 0.2f, 0.1f}});
  addIndividual({{0.1f, 0.2f, 0.7f}});
  // The second individual has no site 1, which counts as missing: 1 of 4. Site 1's row is then
  // built from the first individual alone.
  EXPECT_EQ(population.percentMissing(), 0.25f);
  KESTO::Array2D<float>& freqs = population.getGenotypeFrequencies();
  EXPECT_EQ(freqs.index(0, 0), 0.5f);
  EXPECT_EQ(freqs.index(1, 0), 1.0f);
}

TEST_F(PopulationTest, DistributionsOfLargestMiddleAndSmallestEntry) {
  addIndividual({{0.2f, 0.7f, 0.1f}, MISSING_LOCUS});
  addIndividual({{0.5f, 0.1f, 0.4f}, {0.6f, 0.3f, 0.1f}});
  KESTO::Array1D<float> means, stdDevs;
  // Each non-missing locus's entries are sorted from largest to smallest, and each rank gets its
  // mean and standard deviation.
  population.getDistributions(means, stdDevs);
  ASSERT_EQ(means.getSize(), 3);
  ASSERT_EQ(stdDevs.getSize(), 3);
  // Sorted entries: largest 0.7, 0.5, 0.6; middle 0.2, 0.4, 0.3; smallest 0.1 three times.
  EXPECT_NEAR(means[0], 0.6f, 1e-6);
  EXPECT_NEAR(means[1], 0.3f, 1e-6);
  EXPECT_NEAR(means[2], 0.1f, 1e-6);
  // 0.7, 0.5 and 0.6 deviate by 0.1, -0.1 and 0 from the mean. Squares sum to 0.02, and 0.02 / (3
  // − 1) = 0.01 has root 0.1, so the divisor is n − 1.
  EXPECT_NEAR(stdDevs[0], 0.1f, 1e-6);
  EXPECT_NEAR(stdDevs[1], 0.1f, 1e-6);
}

TEST_F(PopulationTest, TextFormIsOneLinePerIndividual) {
  addIndividual({{1.0f, 0.0f, 0.0f}, MISSING_LOCUS});
  addIndividual({{0.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.0f}});
  std::ostringstream out;
  out << population;
  // Each line is the id, then for each site either the three per-mille entries and the depth, or
  // Z, each followed by a tab.
  EXPECT_EQ(out.str(), "ind0\t1000,0,0,0\tZ\t\nind1\t0,0,1000,0\t500,500,0,0\t\n");
}

TEST_F(PopulationTest, LogifyConvertsEveryIndividual) {
  addIndividual({{0.0f, 0.5f, 0.5f}});
  addIndividual({{1.0f, 0.0f, 0.0f}});
  population.logify();
  EXPECT_TRUE((*population[0]).getGenotype()[0].isMissing());
  EXPECT_EQ((*population[1]).getGenotype()[0][HOM_REF], 0.0f);
  // The converted zero entry makes one of two loci missing, which shows in the fraction.
  EXPECT_EQ(population.percentMissing(), 0.5f);
}
