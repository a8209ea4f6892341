#include "model/Individual.h"

void Individual::printOn(std::ostream& out) const {
  out << id << '\t';
  int numLoci = genotype.getNumLoci();
  int numDepths = static_cast<int>(depth.size());
  for (int i = 0; i < numLoci; ++i) {
    const Locus& locus = genotype[i];
    if (locus.isMissing()) {
      out << "Z\t";
      continue;
    }
    // A hand-built individual may lack depths; the reader always fills them.
    out << locus << ',' << (i < numDepths ? depth[i] : 0) << '\t';
  }
}

std::ostream& operator<<(std::ostream& out, const Individual& individual) {
  individual.printOn(out);
  return out;
}
