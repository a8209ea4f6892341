#ifndef GENOPREP_SAMPLEVALUES_H
#define GENOPREP_SAMPLEVALUES_H

#include "KESTO/TextSpan.h"
#include "genoprep/FormatLayout.h"
#include "readmodel/PerMilleConverter.h"
#include "readmodel/Triple.h"

namespace genoprep {

/** What one sample column of a kept record gives. */
struct SampleValues {
  Triple triple;
  int depth;
  bool morePlValues;  // PL held more than the three values read

  /**
   * Reads one sample column (no tab in it): the triple from the first three
   * PL values and the DP. The triple is missing when the column's parts
   * (split at runs of ':') do not match the FORMAT keys one for one, when
   * FORMAT names no PL, or when PL has fewer than three values; the depth is
   * then 0, and it is 0 when FORMAT names no DP.
   */
  static SampleValues readColumn(KESTO::TextSpan column, const FormatLayout& format,
                                 const PerMilleConverter& converter);

private:
  static SampleValues fromParts(KESTO::TextSpan pl, KESTO::TextSpan dp, int partCount, const FormatLayout& format,
                                const PerMilleConverter& converter);
};

}  // namespace genoprep

#endif
