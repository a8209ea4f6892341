/*
 * Reads one sample column in two steps: readColumn walks the colon-separated parts once and keeps
 * the spans found at the PL and DP positions that FORMAT gave. fromParts then checks the part
 * count and turns PL and DP into a triple and a depth.
 */
#include "genoprep/SampleValues.h"

#include "KESTO/FieldCursor.h"
#include "KESTO/NumberText.h"

namespace genoprep {

using KESTO::TextSpan;

SampleValues SampleValues::readColumn(TextSpan column, const FormatLayout& format, const PerMilleConverter& converter) {
  // Null spans remain when an index is -1 or lies beyond the parts.
  TextSpan pl{nullptr, nullptr};
  TextSpan dp{nullptr, nullptr};
  int partCount = 0;
  KESTO::FieldCursor parts(column, ':');
  TextSpan part;
  while (parts.next(part)) {
    if (partCount == format.plIndex) pl = part;
    if (partCount == format.dpIndex) dp = part;
    ++partCount;
  }
  return fromParts(pl, dp, partCount, format, converter);
}

SampleValues SampleValues::fromParts(TextSpan pl, TextSpan dp, int partCount, const FormatLayout& format,
                                     const PerMilleConverter& converter) {
  SampleValues values{Triple::missing(), 0, false};
  // Once partCount equals keyCount, every index below keyCount was met, so pl and dp below hold
  // real parts.
  if (partCount != format.keyCount || format.plIndex < 0) return values;

  KESTO::FieldCursor plValues(pl, ',');
  TextSpan phred[3];
  for (TextSpan& value : phred) {
    if (!plValues.next(value)) return values;
  }
  TextSpan fourth;
  // Only whether a fourth value exists is recorded; its text is not read.
  values.morePlValues = plValues.next(fourth);
  values.triple = converter.toPerMille(converter.likelihoodOfText(phred[0].begin, phred[0].end),
                                       converter.likelihoodOfText(phred[1].begin, phred[1].end),
                                       converter.likelihoodOfText(phred[2].begin, phred[2].end));
  if (format.dpIndex >= 0) values.depth = KESTO::readInt32(dp.begin, dp.end);
  return values;
}

}  // namespace genoprep
