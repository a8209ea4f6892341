#ifndef KINORA_SIMILARITYMODE_H
#define KINORA_SIMILARITYMODE_H

#include <ostream>

#include "KESTO/WorkerPool.h"
#include "model/Individual.h"
#include "model/Population.h"

/** The similarity matrix (-s): one row per individual of the population, one column per individual. */
class SimilarityMode {
public:
  /** @param population on the log scale */
  SimilarityMode(const Population& population, KESTO::WorkerPool& pool) : population(population), pool(pool) {}

  /** Prints the similarity of every ordered pair of the population. */
  void run(std::ostream& out);
  /** @return the mean over the loci present in both of the probability of an equal genotype. */
  static float computeSScore(const Individual& a, const Individual& b);

private:
  const Population& population;
  KESTO::WorkerPool& pool;
};

#endif
