#ifndef KINORA_READOBSERVATION_H
#define KINORA_READOBSERVATION_H

#include <cstddef>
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
  /** Reads of depth up to this have a value key of their own. */
  static constexpr int KEYED_DEPTH = 4;
  /** Value keys: 0 for a missing locus, 1 .. NUM_VALUE_KEYS - 1 for depth 1 .. KEYED_DEPTH, OTHER_VALUE beyond. */
  static constexpr int NUM_VALUE_KEYS = 1 + KEYED_DEPTH * (KEYED_DEPTH + 3) / 2;
  static constexpr int OTHER_VALUE = 255;

  /** @return the key of the value of altReads ALT reads among depth reads (depth 0: missing). */
  static int valueKey(int depth, int altReads) {
    if (depth > KEYED_DEPTH) return OTHER_VALUE;
    return depth == 0 ? 0 : static_cast<int>(tableIndex(depth, altReads) / 3) + 1;
  }

  ReadObservation(double readError, float pseudocount);

  /** @return the chance that one read of a genotype with g ALT copies shows ALT. */
  double altReadProbability(int g) const { return readModel.altReadProbability(g); }

  /** Linear entries of a sample with altReads ALT reads among depth >= 1 reads. */
  void linearEntries(int depth, int altReads, float out[3]) const {
    if (depth > TABULATED_DEPTH) {
      compute(depth, altReads, out);
      return;
    }
    const float* entry = &table[tableIndex(depth, altReads)];
    out[0] = entry[0], out[1] = entry[1], out[2] = entry[2];
  }

private:
  /** Rows for depth 1, 2, ... hold depth + 1 entries each. */
  static size_t tableIndex(int depth, int altReads) {
    const size_t before = static_cast<size_t>(depth) * (depth + 1) / 2 - 1;
    return 3 * (before + static_cast<size_t>(altReads));
  }
  void compute(int depth, int altReads, float out[3]) const;

  ReadModel readModel;
  PerMilleConverter converter;
  std::vector<float> table;  // 3 floats for (depth, altReads), depth 1..TABULATED_DEPTH
};

#endif
