#ifndef MODEL_POPULATION_H
#define MODEL_POPULATION_H

#include <memory>
#include <ostream>
#include <vector>

#include "KESTO/Array1D.h"
#include "KESTO/Array2D.h"
#include "KESTO/Vector.h"
#include "model/Allele.h"
#include "model/Individual.h"

/**
 * Ordered individuals of one population file; an individual's position is
 * its population index. Owns the individuals given to adopt, as a loaded
 * population's are; those given to add stay their caller's.
 */
class Population {
public:
  Population() {}

  /** Appends individual, which the caller keeps alive as long as the population. */
  void add(Individual* individual) { individuals.push_back(individual); }
  /** Appends individual and owns it: it is freed with the population. */
  void adopt(std::unique_ptr<Individual> individual);
  int size() const { return static_cast<int>(individuals.size()); }
  Individual* operator[](int i) { return individuals[i]; }
  const Individual* operator[](int i) const { return individuals[i]; }
  /** @return loci of individual 0; throws "Can't count loci -- no individuals". */
  int getNumLoci() const;
  void logify();
  void printOn(std::ostream& out) const;
  /** @return fraction (0..1) of missing loci. */
  float percentMissing() const;
  void computeGenotypeFreqs();
  KESTO::Array2D<float>& getGenotypeFrequencies();
  Allele sampleAllele(int site);
  void getDistributions(KESTO::Array1D<float>& means, KESTO::Array1D<float>& stdDevs) const;

private:
  KESTO::Vector<Individual*> individuals;
  std::vector<std::unique_ptr<Individual>> owned;  // the adopted ones among individuals
  KESTO::Array2D<float> genotypeFreqs;
};

std::ostream& operator<<(std::ostream& out, const Population& population);

#endif
