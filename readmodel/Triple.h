#ifndef READMODEL_TRIPLE_H
#define READMODEL_TRIPLE_H

#include <cmath>
#include <limits>

/**
 * Per-mille probabilities of the genotypes homozygous reference, heterozygous
 * and homozygous alternate, in this order. A sample without usable data has
 * negative infinity as its first value; the other two are then never read.
 */
struct Triple {
  float p[3];

  static Triple missing() { return Triple{{-std::numeric_limits<float>::infinity(), 0.0f, 0.0f}}; }
  /** @return true when the first value is infinite or not a number. */
  bool isMissing() const { return !std::isfinite(p[0]); }
};

#endif
