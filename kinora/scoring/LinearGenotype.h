#ifndef KINORA_LINEARGENOTYPE_H
#define KINORA_LINEARGENOTYPE_H

#include <cmath>
#include <vector>

#include "model/Genotype.h"

/**
 * One individual's genotype likelihoods on the linear scale, three floats
 * per site in one contiguous block, as the relationship model reads them.
 * A missing locus holds a NaN as its first entry. Unlike the log scale, a
 * locus whose 0/0 entry is 0 is data here; only a locus without any
 * positive entry carries no information and counts as missing.
 */
class LinearGenotype {
public:
  LinearGenotype() {}
  /** @param numSites every locus starts missing. */
  explicit LinearGenotype(int numSites) : values(3 * static_cast<size_t>(numSites)) {
    for (int j = 0; j < numSites; ++j) setMissing(j);
  }

  /** From loci still on the linear scale (as read from a file). */
  static LinearGenotype fromLinear(const Genotype& genotype);

  int getNumSites() const { return static_cast<int>(values.size() / 3); }
  const float* site(int j) const { return &values[3 * static_cast<size_t>(j)]; }
  bool isMissing(int j) const { return std::isnan(values[3 * static_cast<size_t>(j)]); }
  const float* data() const { return values.data(); }

  /** Stores a locus; one without a positive finite entry, or with a NaN, becomes missing. */
  void set(int j, float p0, float p1, float p2);
  void setMissing(int j) { values[3 * static_cast<size_t>(j)] = std::nanf(""); }

private:
  std::vector<float> values;
};

#endif
