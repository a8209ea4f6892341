#ifndef KINORA_SIMILARITYMODE_H
#define KINORA_SIMILARITYMODE_H

#include <ostream>

#include "KESTO/String.h"
#include "KESTO/WorkerPool.h"
#include "model/Individual.h"
#include "model/Population.h"

/** The similarity matrix (-s): one row per individual of the population, one column per individual. */
class SimilarityMode {
public:
  /** Most individuals the matrix is computed for: it keeps n(n+1)/2 floats, 1.8 GB at the limit. */
  static const int MAX_INDIVIDUALS = 30000;

  /**
   * @param population on the log scale
   * @param populationFile names the population in the message about its size
   */
  SimilarityMode(const Population& population, KESTO::WorkerPool& pool,
                 const KESTO::String& populationFile = "the population")
      : population(population), pool(pool), populationFile(populationFile) {}

  /** Prints the similarity of every ordered pair of the population; throws for more than MAX_INDIVIDUALS. */
  void run(std::ostream& out);
  /** @return the mean over the loci present in both of the probability of an equal genotype. */
  static float computeSScore(const Individual& a, const Individual& b);

private:
  const Population& population;
  KESTO::WorkerPool& pool;
  KESTO::String populationFile;
};

#endif
