#include "kinora/relationship/ReadObservation.h"

namespace {

size_t tableIndex(int depth, int altReads) {
  // Rows for depth 1, 2, ... hold depth + 1 entries each.
  size_t before = static_cast<size_t>(depth) * (depth + 1) / 2 - 1;
  return 3 * (before + static_cast<size_t>(altReads));
}

}  // namespace

ReadObservation::ReadObservation(double readError, float pseudocount) : readModel(readError), converter(pseudocount) {
  table.resize(tableIndex(TABULATED_DEPTH + 1, 0));
  for (int depth = 1; depth <= TABULATED_DEPTH; ++depth)
    for (int alt = 0; alt <= depth; ++alt) compute(depth, alt, &table[tableIndex(depth, alt)]);
}

void ReadObservation::linearEntries(int depth, int altReads, float out[3]) const {
  if (depth <= TABULATED_DEPTH) {
    const float* entry = &table[tableIndex(depth, altReads)];
    out[0] = entry[0], out[1] = entry[1], out[2] = entry[2];
    return;
  }
  compute(depth, altReads, out);
}

void ReadObservation::compute(int depth, int altReads, float out[3]) const {
  double logL[3];
  readModel.logLikelihoods(altReads, depth - altReads, logL);
  int pl[3];
  ReadModel::phredScale(logL, pl);
  Triple perMille = converter.toPerMille(PerMilleConverter::likelihoodOfPhred(static_cast<float>(pl[0])),
                                         PerMilleConverter::likelihoodOfPhred(static_cast<float>(pl[1])),
                                         PerMilleConverter::likelihoodOfPhred(static_cast<float>(pl[2])));
  for (int k = 0; k < 3; ++k) out[k] = perMille.p[k] / 1000.0f;
}
