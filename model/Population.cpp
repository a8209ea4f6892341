/*
 * Keeps individuals in population order, owning only the adopted ones, and derives per-site
 * summaries from them. The genotype frequency table is built from each non-missing locus's most
 * probable genotype and then cached. getGenotypeFrequencies builds it only while it has no rows,
 * and sampleAllele draws through that getter. So individuals added after the first build show up
 * only after an explicit computeGenotypeFreqs.
 */
#include "model/Population.h"

#include <utility>

#include "KESTO/Comparator.h"
#include "KESTO/InternalError.h"
#include "KESTO/Random.h"
#include "KESTO/SummaryStats.h"
#include "KESTO/VectorSorter.h"

// Operations that take the site count from individual 0 treat the sites an
// individual lacks (it has fewer loci than individual 0) as missing instead
// of reading past its loci.

void Population::adopt(std::unique_ptr<Individual> individual) {
  // Ownership moves on the first push. If the second push throws, pop_back frees the individual,
  // leaving both lists as they were.
  owned.push_back(std::move(individual));
  try {
    individuals.push_back(owned.back().get());
  } catch (...) {
    owned.pop_back();
    throw;
  }
}

int Population::getNumLoci() const {
  // percentMissing and getDistributions inherit this throw on an empty population.
  if (individuals.empty()) throw "Can't count loci -- no individuals";
  return individuals[0]->getGenotype().getNumLoci();
}

void Population::logify() {
  for (Individual* individual : individuals) individual->logify();
}

void Population::printOn(std::ostream& out) const {
  for (const Individual* individual : individuals) out << *individual << std::endl;
}

std::ostream& operator<<(std::ostream& out, const Population& population) {
  population.printOn(out);
  return out;
}

float Population::percentMissing() const {
  int numLoci = getNumLoci();
  int missing = 0;
  float denominator = 0;
  for (const Individual* individual : individuals) {
    const Genotype& genotype = individual->getGenotype();
    // Example: individual 0 has 5 loci and this one has 3, so it adds 2 missing plus any missing
    // among its 3.
    int present = genotype.getNumLoci() < numLoci ? genotype.getNumLoci() : numLoci;
    missing += numLoci - present;
    for (int j = 0; j < present; ++j)
      if (genotype[j].isMissing()) ++missing;
    denominator += numLoci;
  }
  // Example: 2 individuals, 5 sites, 3 missing in all gives 3 / 10 = 0.3, a fraction despite the
  // name.
  return missing / denominator;
}

void Population::computeGenotypeFreqs() {
  // An empty population is an internal error here, not the string getNumLoci throws.
  if (individuals.empty()) INTERNAL_ERROR("Population");
  int numLoci = individuals[0]->getGenotype().getNumLoci();
  KESTO::Array2D<int> counts(numLoci, 3);
  counts.setAllTo(0);
  genotypeFreqs.resize(numLoci, 3);
  for (const Individual* individual : individuals) {
    const Genotype& genotype = individual->getGenotype();
    int present = genotype.getNumLoci() < numLoci ? genotype.getNumLoci() : numLoci;
    // Missing loci are skipped, so mostProbable yields only 0..2 here. A three-way tie counts a
    // random genotype, so counts can differ from run to run.
    for (int j = 0; j < present; ++j)
      if (!genotype[j].isMissing()) ++counts.index(j, genotype[j].mostProbable());
  }
  for (int j = 0; j < numLoci; ++j) {
    float total = static_cast<float>(counts.index(j, 0));
    total += static_cast<float>(counts.index(j, 1));
    total += static_cast<float>(counts.index(j, 2));
    // Example: counts 3, 1, 0 give total 4 and frequencies 0.75, 0.25, 0.
    for (int g = 0; g < 3; ++g) genotypeFreqs.index(j, g) = counts.index(j, g) / total;
  }
}

KESTO::Array2D<float>& Population::getGenotypeFrequencies() {
  // With zero sites the table keeps no rows, so it is rebuilt on every call.
  if (genotypeFreqs.getFirstDim() == 0) computeGenotypeFreqs();
  return genotypeFreqs;
}

Allele Population::sampleAllele(int site) {
  // Drawing from a table that was never computed would read outside it.
  KESTO::Array2D<float>& freqs = getGenotypeFrequencies();
  // Inverse-cumulative draw. Example: frequencies 0.75, 0.25, 0 and a draw of 0.8 give 0.05, then
  // -0.2, so HET. site must be below the table's row count.
  float r = KESTO::Random0to1() - freqs.index(site, 0);
  if (r < 0) return HOM_REF;
  r = r - freqs.index(site, 1);
  if (r < 0) return HET;
  return HOM_ALT;
}

void Population::getDistributions(KESTO::Array1D<float>& means, KESTO::Array1D<float>& stdDevs) const {
  means.resize(3);
  stdDevs.resize(3);
  KESTO::Vector<float> ranked[3];  // largest, middle, smallest entry of each locus
  int numLoci = getNumLoci();
  KESTO::Vector<float> entries(3);
  KESTO::DirectComparator<float> cmp;
  for (const Individual* individual : individuals) {
    const Genotype& genotype = individual->getGenotype();
    int present = genotype.getNumLoci() < numLoci ? genotype.getNumLoci() : numLoci;
    for (int j = 0; j < present; ++j) {
      const Locus& locus = genotype[j];
      if (locus.isMissing()) continue;
      for (int k = 0; k < 3; ++k) entries[k] = locus[k];
      // Sorting descending ranks entries by size, not genotype: ranked[0] gathers each non-missing
      // locus's largest entry.
      KESTO::VectorSorter<float>(entries, cmp).sortDescendInPlace();
      for (int r = 0; r < 3; ++r) ranked[r].push_back(entries[r]);
    }
  }
  for (int r = 0; r < 3; ++r) {
    KESTO::SummaryStats stats(ranked[r]);
    means[r] = static_cast<float>(stats.getMean());
    stdDevs[r] = static_cast<float>(stats.getStdDev());
  }
}
