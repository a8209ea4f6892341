#ifndef KINORA_READOBSERVATION_H
#define KINORA_READOBSERVATION_H

#include <vector>

#include "readmodel/PerMilleConverter.h"
#include "readmodel/ReadModel.h"

/**
 * What a sample of simulated reads looks like in a population file: the
 * reads' genotype likelihoods as a caller writes them (PL, capped), turned
 * into per-mille values with genoprep's rounding and pseudocount, then read
 * back as kinora reads them (per mille / 1000 in single precision). Results
 * for small depths are tabulated once; the object is read-only afterwards.
 */
class ReadObservation {
public:
  static constexpr int TABULATED_DEPTH = 64;

  ReadObservation(double readError, float pseudocount);

  /** @return the chance that one read of a genotype with g ALT copies shows ALT. */
  double altReadProbability(int g) const { return readModel.altReadProbability(g); }

  /** Linear entries of a sample with altReads ALT reads among depth >= 1 reads. */
  void linearEntries(int depth, int altReads, float out[3]) const;

private:
  void compute(int depth, int altReads, float out[3]) const;

  ReadModel readModel;
  PerMilleConverter converter;
  std::vector<float> table;  // 3 floats for (depth, altReads), depth 1..TABULATED_DEPTH
};

#endif
