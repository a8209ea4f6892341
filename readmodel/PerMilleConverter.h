#ifndef READMODEL_PERMILLECONVERTER_H
#define READMODEL_PERMILLECONVERTER_H

#include "readmodel/Triple.h"

/**
 * Turns a sample's three phred-scaled genotype likelihoods (PL) into
 * per-mille genotype probabilities with an optional pseudocount. Pure
 * arithmetic: no I/O, no allocation.
 */
class PerMilleConverter {
public:
  /** @param pseudocount added to each probability when greater than 0. */
  explicit PerMilleConverter(float pseudocount);

  /** @return 10^(-phred/10), computed in double and narrowed to float. */
  static float likelihoodOfPhred(float phred);

  /**
   * @return the likelihood of the PL value spelt by the text [begin, end),
   * read as strtod reads it and narrowed to float. Plain decimal integers,
   * the usual form, come from a table built with likelihoodOfPhred.
   */
  float likelihoodOfText(const char* begin, const char* end) const;

  /**
   * @return the per-mille triple of three likelihoods: normalised by their
   * float sum, the pseudocount applied, scaled by 1000 and rounded up from a
   * fraction of 4/9 on. Missing when the sum is 0, infinite or not a number.
   */
  Triple toPerMille(float l0, float l1, float l2) const;

private:
  float pseudocount;
  float pseudocountDivisor;  // pseudocount * 3 + 1, computed once
};

#endif
