#ifndef GENOPREP_LOCUSINFO_H
#define GENOPREP_LOCUSINFO_H

#include "KESTO/String.h"

namespace genoprep {

/** One kept site of the VCF: what the loci line of the population file says about it. */
struct LocusInfo {
  KESTO::String chromosome;
  int position;
  char refBase;
  char altBase;
  float alleleFreq;  // AF of INFO, 1 when absent
  float quality;
};

}  // namespace genoprep

#endif
