/*
 * Tests the genotype container and an individual's text form and log conversion, building
 * individuals by hand through their genotype and depth arrays. The helper text streams an
 * individual, and setLocus fills one site's three entries and its depth. Sites must already exist
 * through resize before setLocus writes to them.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/Individual.h"

namespace {

std::string text(const Individual& individual) {
  std::ostringstream out;
  out << individual;
  return out.str();
}

void setLocus(Individual& individual, int site, float p0, float p1, float p2, int depth) {
  Locus& locus = individual.getGenotype()[site];
  locus[HOM_REF] = p0;
  locus[HET] = p1;
  locus[HOM_ALT] = p2;
  individual.getDepth()[site] = depth;
}

}  // namespace

TEST(Genotype, ResizeAddsMissingLociAndKeepsExistingOnes) {
  Genotype genotype;
  genotype.resize(3);
  ASSERT_EQ(genotype.getNumLoci(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(genotype[i].isMissing());
  genotype[0].setAllTo(0.5f);
  genotype[1].setAllTo(0.25f);
  // Shrinking to one site and growing back to two keeps site 0, while the re-added site 1 starts
  // missing again instead of holding its old 0.25 values.
  genotype.resize(1);
  genotype.resize(2);
  EXPECT_EQ(genotype[0][HOM_REF], 0.5f);
  EXPECT_TRUE(genotype[1].isMissing());
}

TEST(Individual, TextFormWithoutLociIsTheIdAndATab) { EXPECT_EQ(text(Individual(KESTO::String("ind1"))), "ind1\t"); }

TEST(Individual, TextFormPrintsZForMissingLociWithoutDepth) {
  Individual individual(KESTO::String("ind2"));
  individual.getGenotype().resize(3);
  individual.getDepth().resize(3);
  // 0.9995 prints as 999, not 1000, because the per-mille text truncates: 0.9995 × 1000 = 999.5
  // becomes 999.
  setLocus(individual, 0, 0.9995f, 0.0004f, 0.0001f, 12);
  individual.getDepth()[1] = 7;  // depth of a missing locus is not printed
  setLocus(individual, 2, 0.25f, 0.5f, 0.25f, 0);
  EXPECT_EQ(text(individual), "ind2\t999,0,0,12\tZ\t250,500,250,0\t");
}

TEST(Individual, LogifyConvertsEveryLocus) {
  Individual individual(KESTO::String("ind3"));
  individual.getGenotype().resize(2);
  individual.getDepth().resize(2);
  setLocus(individual, 0, 0.0f, 0.5f, 0.5f, 3);
  setLocus(individual, 1, 1.0f, 0.0f, 0.0f, 4);
  // Site 0 has a zero first entry, so its log is negative infinity and the site becomes missing.
  // Site 1's log(1) gives 0.
  individual.logify();
  EXPECT_TRUE(individual.getGenotype()[0].isMissing());
  EXPECT_EQ(individual.getGenotype()[1][HOM_REF], 0.0f);
}

TEST(Individual, TextFormOfAHandBuiltIndividualWithoutDepthsPrintsZero) {
  Individual individual(KESTO::String("ind4"));
  individual.getGenotype().resize(1);
  individual.getGenotype()[0].setAllTo(0.0f);
  // The depth array is never resized here, yet each locus still prints a depth of 0 after its
  // three entries.
  EXPECT_EQ(text(individual), "ind4\t0,0,0,0\t");
}
