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
using KESTO::FieldCursor;
using KESTO::LineFieldCursor;
using KESTO::LineFieldSeparator;
using KESTO::toInt32;

/** The text as the tokenizer sees it: up to its first NUL. */
const char* textEnd(const std::string& text) {
  const void* nul = std::memchr(text.data(), '\0', text.size());
  return nul != nullptr ? static_cast<const char*>(nul) : text.data() + text.size();
}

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
    LineFieldCursor fields(line.data(), textEnd(line));
    Span first{nullptr, nullptr};
    if (!fields.next(first)) {
      continue;  // a blank line ahead of the loci line
    }
    if (first.equals("loci:")) {
      parseLociLine(fields);
      return true;
    }
  }
  return false;
}

void KinReader::parseLociLine(LineFieldCursor& entries) {
  const size_t numSites = entries.countRest();
  refFreqs.reserve(refFreqs.size() + numSites);
  qualities.reserve(qualities.size() + numSites);
  positions.reserve(positions.size() + numSites);
  Span entry{nullptr, nullptr};
  while (entries.next(entry)) {
    Span parts[6];
    FieldCursor entryParts(entry, ':');
    if (entryParts.next(parts, 6) != 6 || entryParts.hasNext()) {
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
  LineFieldCursor fields(begin, end);
  const size_t numFields = fields.countRest();
  if (numFields < 3) {
    throw KESTO::String(INDIVIDUAL_SYNTAX_ERROR + line);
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
