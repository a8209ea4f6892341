/*
 * Builds a table of observed linear entries for depths 1 to 64 at every ALT-read count. compute()
 * turns read counts into read-model log-likelihoods, PL values, per-mille values and finally
 * fractions.
 */
#include "kinora/relationship/ReadObservation.h"

ReadObservation::ReadObservation(double readError, float pseudocount) : readModel(readError), converter(pseudocount) {
  // tableIndex(65, 0) is 3 (65*66/2 - 1) = 6432 floats, exactly the 2144 rows of depths 1 to 64.
  table.resize(tableIndex(TABULATED_DEPTH + 1, 0));
  for (int depth = 1; depth <= TABULATED_DEPTH; ++depth)
    for (int alt = 0; alt <= depth; ++alt) compute(depth, alt, &table[tableIndex(depth, alt)]);
}

void ReadObservation::compute(int depth, int altReads, float out[3]) const {
  double logL[3];
  readModel.logLikelihoods(altReads, depth - altReads, logL);
  int pl[3];
  ReadModel::phredScale(logL, pl);
  Triple perMille = converter.toPerMille(PerMilleConverter::likelihoodOfPhred(static_cast<float>(pl[0])),
                                         PerMilleConverter::likelihoodOfPhred(static_cast<float>(pl[1])),
                                         PerMilleConverter::likelihoodOfPhred(static_cast<float>(pl[2])));
  // Dividing by 1000 in single precision gives the fractions kinora reads back.
  for (int k = 0; k < 3; ++k) out[k] = perMille.p[k] / 1000.0f;
}
