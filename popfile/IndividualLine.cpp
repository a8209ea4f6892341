#include "popfile/IndividualLine.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "KESTO/FieldCursor.h"
#include "KESTO/NumberText.h"
#include "KESTO/String.h"

// The line is split in place: a field is a pointer range into the line,
// never a string object of its own. The ranges are exactly the tokens of
// KESTO::String::getFields (runs of separators count as one, no empty
// tokens, the text ends at its first NUL), and every number is read from its
// own field or comma part alone, as strtod/strtol would read that token.
namespace {

typedef KESTO::TextSpan Span;
using KESTO::FieldCursor;
using KESTO::LineFieldCursor;
using KESTO::LineFieldSeparator;
using KESTO::toInt32;

double readDouble(const Span& span) { return KESTO::readDouble(span.begin, span.end); }

long readLong(const Span& span) { return KESTO::readLong(span.begin, span.end); }

/** Whether the leading base-10 integer of the field, taken as 32 bits, is negative. */
bool startsWithNegativeInteger(const Span& field) {
  uint32_t digits;
  if (KESTO::readDigitRun(field.begin, field.end, digits) != field.begin && digits < KESTO::DIGIT_RUN_LIMIT) {
    return false;
  }
  return toInt32(readLong(field)) < 0;
}

bool isMissingField(const Span& field) {
  return field.equals("Z") || field.equals("missing") || startsWithNegativeInteger(field);
}

const char* const INDIVIDUAL_SYNTAX_ERROR = "syntax error in .kin file: ";

/** Fills locus and depth from a field that is not one of the missing forms. */
void readGeneralLocusField(const Span& field, Locus& locus, int& depth) {
  Span parts[4];
  FieldCursor commaParts(field, ',');
  const size_t numParts = commaParts.next(parts, 4);
  if ((numParts != 3 && numParts != 4) || commaParts.hasNext()) {
    throw KESTO::String(INDIVIDUAL_SYNTAX_ERROR + field.text());
  }
  for (int k = 0; k < 3; ++k) {
    locus[k] = static_cast<float>(readDouble(parts[k])) / 1000.0f;
  }
  if (numParts == 4) {
    depth = toInt32(readLong(parts[3]));
  }
}

/**
 * Reads the locus field at the start of text, which runs to the first field
 * separator, when it has the form the converter writes: three or four digit
 * runs joined by single commas. Their values are exactly what strtod and
 * strtol give. @return the end of the field, or null, touching nothing, when
 * the field has another form. This is the one pass over the bulk of the file.
 */
const char* readPlainLocusField(const Span& text, Locus& locus, int& depth) {
  const LineFieldSeparator isSeparator;
  uint32_t values[4];
  int numValues = 0;
  const char* cursor = text.begin;
  for (;; ++cursor) {
    const char* digitsEnd = KESTO::readDigitRun(cursor, text.end, values[numValues]);
    if (digitsEnd == cursor || values[numValues] == KESTO::DIGIT_RUN_LIMIT) return nullptr;
    ++numValues;
    cursor = digitsEnd;
    if (cursor == text.end || isSeparator(*cursor)) break;
    if (*cursor != ',' || numValues == 4) return nullptr;
  }
  if (numValues < 3) return nullptr;
  for (int k = 0; k < 3; ++k) {
    locus[k] = static_cast<float>(values[k]) / 1000.0f;
  }
  if (numValues == 4) {
    depth = static_cast<int>(values[3]);
  }
  return cursor;
}

}  // namespace

namespace IndividualLine {

bool matches(const char* begin, const char* end) {
  static const char PREFIX[] = "individual";
  const size_t length = sizeof PREFIX - 1;
  return static_cast<size_t>(end - begin) >= length && std::memcmp(begin, PREFIX, length) == 0;
}

Individual* parse(const char* begin, const char* end) {
  LineFieldCursor fields(Span{begin, end}.untilNul());
  const size_t numFields = fields.countRest();
  if (numFields < 3) {
    throw KESTO::String(INDIVIDUAL_SYNTAX_ERROR + std::string(begin, end));
  }
  Span field{nullptr, nullptr};
  fields.next(field);  // "individual..."
  fields.next(field);
  std::unique_ptr<Individual> individual(new Individual(KESTO::String(field.text())));

  const int numLoci = static_cast<int>(numFields - 2);
  Genotype& genotype = individual->getGenotype();
  KESTO::Vector<int>& depth = individual->getDepth();
  genotype.resize(numLoci);
  depth.insert(depth.end(), numLoci, 0);
  Locus* loci = genotype.data();
  int* depths = depth.data() + (depth.size() - numLoci);
  for (int i = 0; i < numLoci; ++i) {
    fields.hasNext();  // a field follows, counted above
    const char* plainFieldEnd = readPlainLocusField(fields.rest(), loci[i], depths[i]);
    if (plainFieldEnd != nullptr) {
      fields.moveTo(plainFieldEnd);
      continue;
    }
    fields.next(field);
    if (!isMissingField(field)) {
      readGeneralLocusField(field, loci[i], depths[i]);
    }
  }
  return individual.release();
}

}  // namespace IndividualLine
