/*
 * Copies every locus of a Genotype into LogLocus form. The three entries are copied even where the
 * locus is missing.
 */
#include "GenotypeLoci.h"

namespace testsupport {

std::vector<LogLocus> logLociOf(const Genotype& genotype) {
  std::vector<LogLocus> loci(genotype.getNumLoci());
  for (int j = 0; j < genotype.getNumLoci(); ++j) {
    loci[j].missing = genotype[j].isMissing();
    for (int k = 0; k < 3; ++k) loci[j].entries[k] = genotype[j][k];
  }
  return loci;
}

}  // namespace testsupport
