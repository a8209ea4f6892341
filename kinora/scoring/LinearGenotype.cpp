/*
 * Builds linear-scale genotypes from file loci, storing each locus only when it holds a usable
 * likelihood and marking it missing otherwise.
 */
#include "kinora/scoring/LinearGenotype.h"

LinearGenotype LinearGenotype::fromLinear(const Genotype& genotype) {
  LinearGenotype linear(genotype.getNumLoci());
  for (int j = 0; j < genotype.getNumLoci(); ++j) {
    const Locus& locus = genotype[j];
    if (!locus.isMissing()) linear.set(j, locus[0], locus[1], locus[2]);
  }
  return linear;
}

void LinearGenotype::set(int j, float p0, float p1, float p2) {
  float* entry = &values[3 * static_cast<size_t>(j)];
  // NaN fails every comparison, and an infinite entry is no likelihood.
  bool valid = p0 >= 0.0f && p1 >= 0.0f && p2 >= 0.0f && std::isfinite(p0) && std::isfinite(p1) && std::isfinite(p2) &&
               (p0 > 0.0f || p1 > 0.0f || p2 > 0.0f);
  // E.g. (0, 0, 0) or (-1, 2, 3) land here; only the first entry becomes NaN, the mark isMissing
  // tests.
  if (!valid) {
    setMissing(j);
    return;
  }
  entry[0] = p0;
  entry[1] = p1;
  entry[2] = p2;
}
