#ifndef GENOPREP_SAMPLEVALUES_H
#define GENOPREP_SAMPLEVALUES_H

#include "genoprep/FieldCursor.h"
#include "genoprep/FormatLayout.h"
#include "genoprep/PerMilleConverter.h"
#include "genoprep/Triple.h"

namespace genoprep {

/** What one sample column of a kept record gives. */
struct SampleValues {
  Triple triple;
  int depth;

  /**
   * Reads the column that starts at begin (not a tab) and ends at the next
   * tab or at end: the triple from the first three PL values and the DP.
   * The triple is missing when the column's parts (split at runs of ':') do
   * not match the FORMAT keys one for one, when FORMAT names no PL, or when PL
   * has fewer than three values; the depth is then 0, and it is 0 when FORMAT
   * names no DP. @return where the column ends.
   */
  static const char* readColumn(const char* begin, const char* end, const FormatLayout& format,
                                const PerMilleConverter& converter, SampleValues& values);

private:
  static SampleValues fromParts(TextSpan pl, TextSpan dp, int partCount, const FormatLayout& format,
                                const PerMilleConverter& converter);
};

}  // namespace genoprep

#endif
