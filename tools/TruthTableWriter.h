#ifndef TOOLS_TRUTHTABLEWRITER_H
#define TOOLS_TRUTHTABLEWRITER_H

#include <ostream>

#include "tools/Pedigree.h"

/** Writes the known relationships of a simulated pedigree as tab-separated tables. */
class TruthTableWriter {
public:
  /**
   * One line per sampled offspring: mother, child, father, and "yes" or "no"
   * for whether the father is in the sample; a "#" header line names the
   * columns. With motherSampledColumn a last column, mother_sampled, says the
   * same of the mother (without it every mother is taken to be sampled).
   */
  static void writeTruth(std::ostream& out, const Pedigree& pedigree, bool motherSampledColumn = false);

  /** One line per sampled offspring whose mother is sampled: mother and child, after a "#" header line. */
  static void writePairs(std::ostream& out, const Pedigree& pedigree);
};

#endif
