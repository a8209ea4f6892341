#include "popfile/KinReader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "KESTO/File.h"
#include "KESTO/NumberText.h"
#include "KESTO/TextSpan.h"

// Lines are split in place: a field is a pointer range into the line buffer,
// never a string object of its own. The ranges are exactly the tokens of
// KESTO::String::getFields (runs of separators count as one, no empty
// tokens, the text ends at its first NUL), and every number is read from its
// own field or comma part alone, as strtod/strtol would read that token.
namespace {

typedef KESTO::TextSpan Span;

struct SeparatorTable {
  bool isSeparator[256];
  constexpr SeparatorTable() : isSeparator() {
    isSeparator[static_cast<unsigned char>(' ')] = true;
    isSeparator[static_cast<unsigned char>('\t')] = true;
    isSeparator[static_cast<unsigned char>('\n')] = true;
    isSeparator[static_cast<unsigned char>('\r')] = true;
  }
};

constexpr SeparatorTable FIELD_SEPARATORS;

/** Blank, tab, newline and carriage return. */
struct FieldSeparator {
  bool operator()(char c) const { return FIELD_SEPARATORS.isSeparator[static_cast<unsigned char>(c)]; }
};

struct CharSeparator {
  char separator;
  bool operator()(char c) const { return c == separator; }
};

/** Moves cursor past the next token of [cursor, end); @return false when none is left. */
template <class IsSeparator>
bool nextToken(const char*& cursor, const char* end, IsSeparator isSeparator, Span& token) {
  while (cursor != end && isSeparator(*cursor)) {
    ++cursor;
  }
  if (cursor == end) {
    return false;
  }
  token.begin = cursor;
  while (cursor != end && !isSeparator(*cursor)) {
    ++cursor;
  }
  token.end = cursor;
  return true;
}

/** Counts the starts of tokens, without a branch per character. */
size_t countFields(const char* cursor, const char* end) {
  const FieldSeparator isSeparator;
  size_t count = 0;
  bool afterSeparator = true;
  for (; cursor != end; ++cursor) {
    const bool separator = isSeparator(*cursor);
    count += afterSeparator & !separator;
    afterSeparator = separator;
  }
  return count;
}

/** Splits span into at most maxParts + 1 parts; @return the count (stops past maxParts). */
size_t splitAt(char separator, const Span& span, Span* parts, size_t maxParts) {
  const char* cursor = span.begin;
  size_t count = 0;
  Span part{nullptr, nullptr};
  while (count <= maxParts && nextToken(cursor, span.end, CharSeparator{separator}, part)) {
    if (count < maxParts) {
      parts[count] = part;
    }
    ++count;
  }
  return count;
}

/** The text as the tokenizer sees it: up to its first NUL. */
const char* textEnd(const std::string& text) {
  const void* nul = std::memchr(text.data(), '\0', text.size());
  return nul != nullptr ? static_cast<const char*>(nul) : text.data() + text.size();
}

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

double readDouble(const Span& span) { return KESTO::readDouble(span.begin, span.end); }

long readLong(const Span& span) { return KESTO::readLong(span.begin, span.end); }

using KESTO::toInt32;

/** Whether the leading base-10 integer of the field, taken as 32 bits, is negative. */
bool startsWithNegativeInteger(const Span& field) {
  const char* digitsEnd = field.begin;
  while (digitsEnd != field.end && isDigit(*digitsEnd)) {
    ++digitsEnd;
  }
  if (digitsEnd != field.begin && digitsEnd - field.begin <= 9) {
    return false;
  }
  return toInt32(readLong(field)) < 0;
}

bool isMissingField(const Span& field) {
  return field.equals("Z") || field.equals("missing") || startsWithNegativeInteger(field);
}

/** Deletes the individuals of a population nobody else can reach. */
void deleteIndividuals(Population& population) {
  for (int i = 0; i < population.size(); ++i) {
    delete population[i];
  }
}

const char* const INDIVIDUAL_SYNTAX_ERROR = "syntax error in .kin file: ";

/** Fills locus and depth from a field that is not one of the missing forms. */
void readGeneralLocusField(const Span& field, Locus& locus, int& depth) {
  Span parts[4];
  const size_t numParts = splitAt(',', field, parts, 4);
  if (numParts != 3 && numParts != 4) {
    throw KESTO::String(INDIVIDUAL_SYNTAX_ERROR + field.text());
  }
  for (int k = 0; k < 3; ++k) {
    locus[k] = static_cast<float>(readDouble(parts[k])) / 1000.0f;
  }
  if (numParts == 4) {
    depth = toInt32(readLong(parts[3]));
  }
}

/** Reads one to nine digits at cursor; @return the position after them, or null. */
const char* readShortDigits(const char* cursor, const char* end, unsigned& value) {
  const char* digitsEnd = cursor;
  unsigned result = 0;
  while (digitsEnd != end && isDigit(*digitsEnd)) {
    result = result * 10 + static_cast<unsigned>(*digitsEnd - '0');
    ++digitsEnd;
    if (digitsEnd - cursor > 9) {
      return nullptr;
    }
  }
  value = result;
  return digitsEnd != cursor ? digitsEnd : nullptr;
}

/**
 * Reads the locus field that starts at fieldBegin; @return the end of the field.
 * The form the converter writes, three or four plain digit runs joined by
 * single commas, is read in one pass; its values are exactly what strtod and
 * strtol give for them. Every other field goes the general way.
 */
const char* readLocusField(const char* fieldBegin, const char* lineEnd, Locus& locus, int& depth) {
  const FieldSeparator isSeparator;
  unsigned values[4];
  int numValues = 0;
  const char* cursor = fieldBegin;
  while ((cursor = readShortDigits(cursor, lineEnd, values[numValues])) != nullptr) {
    ++numValues;
    if (cursor == lineEnd || isSeparator(*cursor)) {
      if (numValues < 3) {
        break;
      }
      for (int k = 0; k < 3; ++k) {
        locus[k] = static_cast<float>(values[k]) / 1000.0f;
      }
      if (numValues == 4) {
        depth = static_cast<int>(values[3]);
      }
      return cursor;
    }
    if (*cursor != ',' || numValues == 4) {
      break;
    }
    ++cursor;
  }
  Span field{fieldBegin, fieldBegin};
  while (field.end != lineEnd && !isSeparator(*field.end)) {
    ++field.end;
  }
  if (!isMissingField(field)) {
    readGeneralLocusField(field, locus, depth);
  }
  return field.end;
}

}  // namespace

KinReader::KinReader() : individualRegex("^individual") {}

Population* KinReader::loadPopulation(const KESTO::String& fileName) {
  if (!KESTO::File::exists(fileName)) {
    throw KESTO::String(fileName + ": file does not exist");
  }
  std::ifstream in(fileName.c_str());
  if (!in.is_open()) {
    throw KESTO::String("Can't open file: " + fileName);
  }
  std::unique_ptr<Population> population(loadPopulation(in));
  if (in.bad()) {
    deleteIndividuals(*population);
    throw KESTO::String("Can't read file: " + fileName);
  }
  return population.release();
}

Population* KinReader::loadPopulation(std::istream& in) {
  std::unique_ptr<Population> population(new Population);
  try {
    loadPopulation(in, *population);
  } catch (...) {
    deleteIndividuals(*population);
    throw;
  }
  return population.release();
}

void KinReader::loadPopulation(std::istream& in, Population& population) {
  if (!readLociLine(in)) {
    return;
  }
  while (Individual* individual = loadIndividual(in)) {
    population.add(individual);
  }
}

// A failed stream ends every loop here as end of input does (std::getline
// fails), so a stream that never reaches end of input cannot hang the reader.
bool KinReader::readLociLine(std::istream& in) {
  while (std::getline(in, line)) {
    const char* cursor = line.data();
    const char* end = textEnd(line);
    Span first{nullptr, nullptr};
    if (!nextToken(cursor, end, FieldSeparator(), first)) {
      continue;  // a blank line ahead of the loci line
    }
    if (first.equals("loci:")) {
      parseLociLine(cursor, end);
      return true;
    }
  }
  return false;
}

void KinReader::parseLociLine(const char* cursor, const char* end) {
  const size_t numSites = countFields(cursor, end);
  refFreqs.reserve(refFreqs.size() + numSites);
  qualities.reserve(qualities.size() + numSites);
  positions.reserve(positions.size() + numSites);
  Span entry{nullptr, nullptr};
  while (nextToken(cursor, end, FieldSeparator(), entry)) {
    Span parts[6];
    if (splitAt(':', entry, parts, 6) != 6) {
      throw KESTO::String("Syntax error in loci line: " + line);
    }
    refFreqs.push_back(1.0f - static_cast<float>(readDouble(parts[4])));
    const float quality = static_cast<float>(readDouble(parts[5]));
    qualities.push_back(quality > 0 ? static_cast<float>(std::log10(static_cast<double>(quality)))
                                    : -10.0f);
    positions.push_back(toInt32(readLong(parts[1])));
  }
}

Individual* KinReader::loadIndividual(std::istream& in) {
  while (std::getline(in, line)) {
    if (!line.empty() && individualRegex.search(line)) {
      return parseIndividual(line.data(), textEnd(line));
    }
  }
  return nullptr;
}

Individual* KinReader::parseIndividual(const char* begin, const char* end) {
  const size_t numFields = countFields(begin, end);
  if (numFields < 3) {
    throw KESTO::String(INDIVIDUAL_SYNTAX_ERROR + line);
  }
  const char* cursor = begin;
  Span field{nullptr, nullptr};
  nextToken(cursor, end, FieldSeparator(), field);  // "individual..."
  nextToken(cursor, end, FieldSeparator(), field);
  std::unique_ptr<Individual> individual(new Individual(KESTO::String(field.text())));

  const int numLoci = static_cast<int>(numFields - 2);
  Genotype& genotype = individual->getGenotype();
  KESTO::Vector<int>& depth = individual->getDepth();
  genotype.resize(numLoci);
  depth.insert(depth.end(), numLoci, 0);
  Locus* loci = genotype.data();
  int* depths = depth.data() + (depth.size() - numLoci);
  const FieldSeparator isSeparator;
  for (int i = 0; i < numLoci; ++i) {
    while (isSeparator(*cursor)) {
      ++cursor;  // a field follows, counted above
    }
    cursor = readLocusField(cursor, end, loci[i], depths[i]);
  }
  return individual.release();
}
