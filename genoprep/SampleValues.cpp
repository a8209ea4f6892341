#include "genoprep/SampleValues.h"

#include "KESTO/NumberText.h"

namespace genoprep {

const char* SampleValues::readColumn(const char* begin, const char* end, const FormatLayout& format,
                                     const PerMilleConverter& converter, SampleValues& values) {
  TextSpan pl{nullptr, nullptr};
  TextSpan dp{nullptr, nullptr};
  int partCount = 0;
  const char* p = begin;
  for (;;) {
    while (p < end && *p == ':') ++p;
    if (p == end || *p == '\t') break;
    const char* partBegin = p;
    while (p < end && *p != ':' && *p != '\t') ++p;
    if (partCount == format.plIndex) pl = TextSpan{partBegin, p};
    if (partCount == format.dpIndex) dp = TextSpan{partBegin, p};
    ++partCount;
  }
  values = fromParts(pl, dp, partCount, format, converter);
  return p;
}

SampleValues SampleValues::fromParts(TextSpan pl, TextSpan dp, int partCount, const FormatLayout& format,
                                     const PerMilleConverter& converter) {
  SampleValues values{Triple::missing(), 0};
  if (partCount != format.keyCount || format.plIndex < 0) return values;

  FieldCursor plValues(pl, ',');
  TextSpan phred[3];
  for (TextSpan& value : phred) {
    if (!plValues.next(value)) return values;
  }
  values.triple = converter.toPerMille(converter.likelihoodOfText(phred[0].begin, phred[0].end),
                                       converter.likelihoodOfText(phred[1].begin, phred[1].end),
                                       converter.likelihoodOfText(phred[2].begin, phred[2].end));
  if (format.dpIndex >= 0) values.depth = KESTO::readInt32(dp.begin, dp.end);
  return values;
}

}  // namespace genoprep
