#include "genoprep/SampleValues.h"

#include "genoprep/NumberText.h"

namespace genoprep {

SampleValues SampleValues::read(TextSpan column, const FormatLayout& format, const PerMilleConverter& converter) {
  SampleValues values{Triple::missing(), 0};
  TextSpan pl{nullptr, nullptr};
  TextSpan dp{nullptr, nullptr};
  int partCount = 0;
  FieldCursor parts(column, ':');
  TextSpan part;
  while (parts.next(part)) {
    if (partCount == format.plIndex) pl = part;
    if (partCount == format.dpIndex) dp = part;
    ++partCount;
  }
  if (partCount != format.keyCount || format.plIndex < 0) return values;

  FieldCursor plValues(pl, ',');
  TextSpan phred[3];
  for (TextSpan& value : phred) {
    if (!plValues.next(value)) return values;
  }
  values.triple = converter.toPerMille(converter.likelihoodOfText(phred[0].begin, phred[0].end),
                                       converter.likelihoodOfText(phred[1].begin, phred[1].end),
                                       converter.likelihoodOfText(phred[2].begin, phred[2].end));
  if (format.dpIndex >= 0) values.depth = readInt32(dp.begin, dp.end);
  return values;
}

}  // namespace genoprep
