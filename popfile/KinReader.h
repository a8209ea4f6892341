#ifndef POPFILE_KINREADER_H
#define POPFILE_KINREADER_H

#include <cstddef>
#include <istream>

#include "KESTO/FieldCursor.h"
#include "KESTO/TextSpan.h"
#include "KESTO/String.h"
#include "KESTO/Vector.h"
#include "model/Individual.h"
#include "model/Population.h"

class LineBlockReader;

/**
 * Reader of the population (".kin") file: the loci line gives per-site
 * reference-allele frequencies, qualities and positions; every later line
 * beginning "individual" becomes an Individual in the linear scale. Errors
 * are thrown as KESTO::String. A stream that fails ends the reading like
 * end of input; the caller reports it.
 *
 * Lines are bounded: up to and including the loci line, MAX_LOCI_LINE_LENGTH
 * bytes; after it, BYTES_PER_SITE_LIMIT bytes per site of the loci line but
 * at least MIN_INDIVIDUAL_LINE_LIMIT. A longer line is an error naming the
 * source and the line number.
 */
class KinReader {
public:
  static constexpr size_t MAX_LOCI_LINE_LENGTH = size_t(1) << 30;
  static constexpr size_t MIN_INDIVIDUAL_LINE_LIMIT = size_t(1) << 20;
  static constexpr size_t BYTES_PER_SITE_LIMIT = 64;

  /** @return the longest individual line allowed after a loci line of numSites sites. */
  static size_t maxIndividualLineLength(size_t numSites);

  /**
   * Parses the individual lines of loadPopulation on this many threads (1, the
   * default, parses in the calling thread). The result is the same for every count.
   */
  void setThreads(int threads) { this->threads = threads < 1 ? 1 : threads; }

  /** @return new population (caller owns); throws "<name>: file does not exist",
   *  "Can't open file: <name> (<reason>)" or "Can't read file: <name> (<reason>)". */
  Population* loadPopulation(const KESTO::String& fileName);
  Population* loadPopulation(std::istream& in);
  /** @param sourceName names the input in the message about a line too long */
  void loadPopulation(std::istream& in, Population& population, const KESTO::String& sourceName = "population file");
  /** @return the next individual (caller owns), or null at end of input. */
  Individual* loadIndividual(std::istream& in);
  /**
   * @return the next individual of lines (caller owns), or null at end of
   * input. The lines are bounded by the reader's limit; a syntax error
   * quotes at most MAX_QUOTED_BYTES of the line or field.
   */
  static Individual* loadIndividual(LineBlockReader& lines);
  /** @return the longest individual line allowed after the loci line this reader has read. */
  size_t maxIndividualLineLength() const { return maxIndividualLineLength(refFreqs.size()); }

  /** Bytes of a line or field an error message quotes at most. */
  static constexpr size_t MAX_QUOTED_BYTES = 200;

  KESTO::Vector<float>& getRefFreqs() { return refFreqs; }
  KESTO::Vector<float>& getQualities() { return qualities; }
  KESTO::Vector<int>& getPositions() { return positions; }

private:
  bool readLociLine(LineBlockReader& lines, size_t& numSites);
  void parseLociLine(KESTO::LineFieldCursor& entries, const KESTO::TextSpan& line);

  KESTO::Vector<float> refFreqs;
  KESTO::Vector<float> qualities;
  KESTO::Vector<int> positions;
  int threads = 1;
  // Reused by every line loadIndividual reads, so that long lines are not reallocated each time.
  KESTO::String line;
};

#endif
