#ifndef MODEL_LOCUS_H
#define MODEL_LOCUS_H

#include <cmath>
#include <ostream>

#include "KESTO/Constants.h"
#include "model/Allele.h"

/**
 * Three genotype likelihoods in Allele order, linear scale (probabilities)
 * or natural-log scale after logify. Missing when entry 0 is not finite.
 */
class Locus {
public:
  Locus() { makeMissing(); }

  float& operator[](Allele a) { return entries[a]; }
  float operator[](Allele a) const { return entries[a]; }
  float& operator[](int k) { return entries[k]; }
  float operator[](int k) const { return entries[k]; }

  void setAllTo(float x) { entries[0] = entries[1] = entries[2] = x; }
  void makeMissing() { setAllTo(static_cast<float>(KESTO::NEGATIVE_INFINITY)); }
  /** Natural logarithm of each entry, in single precision. */
  void logify() {
    entries[0] = std::log(entries[0]);
    entries[1] = std::log(entries[1]);
    entries[2] = std::log(entries[2]);
  }
  bool isMissing() const { return !std::isfinite(entries[0]); }
  /** @return the genotype with the largest entry; lower index on a two-way
   *  tie, a random one on a three-way tie, MISSING for a missing locus. */
  Allele mostProbable() const;
  /** @return a genotype drawn with the (linear) entries as probabilities. */
  Allele sample() const;
  /** Writes "Z" or the per-mille form "p0,p1,p2" (truncated). */
  void printOn(std::ostream& out) const;

private:
  float entries[3];
};

std::ostream& operator<<(std::ostream& out, const Locus& locus);

#endif
