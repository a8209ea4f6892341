/*
 * Reads a population file through a LineBlockReader. The first line whose first field is "loci:"
 * fills the per-site vectors, which are appended to, never cleared. That line's site count then
 * raises the line limit before IndividualBlockLoader adds every individual. Earlier lines are
 * skipped, and the loadIndividual overloads read one individual at a time.
 */
#include "popfile/KinReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "KESTO/File.h"
#include "KESTO/FileError.h"
#include "KESTO/NumberText.h"
#include "popfile/IndividualBlockLoader.h"
#include "popfile/IndividualLine.h"
#include "popfile/LineBlockReader.h"

namespace {

typedef KESTO::TextSpan Span;
using KESTO::FieldCursor;
using KESTO::LineFieldCursor;

double readDouble(const Span& span) { return KESTO::readDouble(span.begin, span.end); }

}  // namespace

Population* KinReader::loadPopulation(const KESTO::String& fileName) {
  // Checked first so a missing file gets its own message; a failed open reports errno.
  if (!KESTO::File::exists(fileName)) {
    throw KESTO::String(fileName + ": file does not exist");
  }
  std::ifstream in(fileName.c_str());
  if (!in.is_open()) {
    throw KESTO::fileError(KESTO::FileAction::Open, fileName, errno);
  }
  // The unique_ptr frees the population if loading throws; ownership passes to the caller only on
  // success.
  std::unique_ptr<Population> population(new Population);
  loadPopulation(in, *population, fileName);
  // Only bad() marks a read error; reaching end of input is the normal end.
  if (in.bad()) throw KESTO::fileError(KESTO::FileAction::Read, fileName, errno);
  return population.release();
}

Population* KinReader::loadPopulation(std::istream& in) {
  std::unique_ptr<Population> population(new Population);
  loadPopulation(in, *population);
  return population.release();
}

size_t KinReader::maxIndividualLineLength(size_t numSites) {
  // Example: 10,000 sites x 64 = 640,000 bytes, below 2^20, so 1,048,576; 100,000 sites give
  // 6,400,000.
  return std::max(MIN_INDIVIDUAL_LINE_LIMIT, BYTES_PER_SITE_LIMIT * numSites);
}

void KinReader::loadPopulation(std::istream& in, Population& population, const KESTO::String& sourceName) {
  LineBlockReader lines(in, sourceName, MAX_LOCI_LINE_LENGTH);
  size_t numSites = 0;
  if (!readLociLine(lines, numSites)) {
    // With no loci line, population is left as it was and nothing is thrown.
    return;
  }
  // The count comes from this file's loci line, not refFreqs, which may still hold sites of an
  // earlier call.
  lines.setMaxLineLength(maxIndividualLineLength(numSites));
  IndividualBlockLoader(threads).load(lines, population);
}

// A failed stream ends the reading as end of input does, so a stream that
// never reaches end of input cannot hang the reader.
bool KinReader::readLociLine(LineBlockReader& lines, size_t& numSites) {
  Span line;
  while (lines.nextLine(line)) {
    LineFieldCursor fields(line.untilNul());
    Span first{nullptr, nullptr};
    if (!fields.next(first)) {
      continue;  // a blank line ahead of the loci line
    }
    // A nonblank line whose first field is not "loci:" is skipped.
    if (first.equals("loci:")) {
      // Counted before parseLociLine consumes the entries; "loci:" itself is not counted.
      numSites = fields.countRest();
      parseLociLine(fields, line);
      return true;
    }
  }
  return false;
}

void KinReader::parseLociLine(LineFieldCursor& entries, const Span& line) {
  const size_t numSites = entries.countRest();
  // Sized on top of the current contents because the vectors append.
  refFreqs.reserve(refFreqs.size() + numSites);
  qualities.reserve(qualities.size() + numSites);
  positions.reserve(positions.size() + numSites);
  Span entry{nullptr, nullptr};
  while (entries.next(entry)) {
    Span parts[6];
    FieldCursor entryParts(entry, ':');
    // Each entry needs exactly six colon-separated parts; only parts 1, 4 and 5 are read.
    if (entryParts.next(parts, 6) != 6 || entryParts.hasNext()) {
      throw KESTO::String("Syntax error in loci line: " + line.text());
    }
    // Example: part 4 of 0.3 stores 0.7.
    refFreqs.push_back(1.0f - static_cast<float>(readDouble(parts[4])));
    const float quality = static_cast<float>(readDouble(parts[5]));
    // Example: quality 100 gives 2. Zero, negative or not-a-number quality gives -10.
    qualities.push_back(quality > 0 ? static_cast<float>(std::log10(static_cast<double>(quality))) : -10.0f);
    positions.push_back(KESTO::readInt32(parts[1].begin, parts[1].end));
  }
}

// An individual line can be a megabyte and more: the message keeps its start
// and says how long the quoted text was.
Individual* KinReader::loadIndividual(LineBlockReader& lines) {
  Span line{nullptr, nullptr};
  while (lines.nextLine(line)) {
    if (!IndividualLine::matches(line.begin, line.end)) continue;
    try {
      return IndividualLine::parse(line.begin, line.end);
    } catch (const KESTO::String& message) {
      // The quoted text starts after the first ": ", or at 0 without one.
      const size_t quoteStart = message.find(": ") == KESTO::String::npos ? 0 : message.find(": ") + 2;
      if (message.size() - quoteStart <= MAX_QUOTED_BYTES) throw;
      // Example: a 27-byte prefix and a 5000-byte line keep 227 bytes, then "... (5000 bytes)".
      throw KESTO::String(message.substr(0, quoteStart + MAX_QUOTED_BYTES) + "... (" +
                          std::to_string(message.size() - quoteStart) + " bytes)");
    }
  }
  // Lines not beginning "individual" are skipped on the way.
  return nullptr;
}

Individual* KinReader::loadIndividual(std::istream& in) {
  // Unlike the LineBlockReader overload, lines here have no length bound and errors are not
  // shortened.
  while (std::getline(in, line)) {
    if (IndividualLine::matches(line.data(), line.data() + line.size())) {
      return IndividualLine::parse(line.data(), line.data() + line.size());
    }
  }
  return nullptr;
}
