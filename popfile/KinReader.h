#ifndef POPFILE_KINREADER_H
#define POPFILE_KINREADER_H

#include <istream>

#include "KESTO/FieldCursor.h"
#include "KESTO/Regex.h"
#include "KESTO/String.h"
#include "KESTO/Vector.h"
#include "model/Individual.h"
#include "model/Population.h"

/**
 * Reader of the population (".kin") file: the loci line gives per-site
 * reference-allele frequencies, qualities and positions; every later line
 * beginning "individual" becomes an Individual in the linear scale. Errors
 * are thrown as KESTO::String. A stream that fails ends the reading like
 * end of input; the caller reports it.
 */
class KinReader {
public:
  KinReader();

  /** @return new population (caller owns); throws "<name>: file does not exist",
   *  "Can't open file: <name>" or "Can't read file: <name>" (a read error). */
  Population* loadPopulation(const KESTO::String& fileName);
  Population* loadPopulation(std::istream& in);
  void loadPopulation(std::istream& in, Population& population);
  /** @return the next individual (caller owns), or null at end of input. */
  Individual* loadIndividual(std::istream& in);

  KESTO::Vector<float>& getRefFreqs() { return refFreqs; }
  KESTO::Vector<float>& getQualities() { return qualities; }
  KESTO::Vector<int>& getPositions() { return positions; }

private:
  bool readLociLine(std::istream& in);
  void parseLociLine(KESTO::LineFieldCursor& entries);
  Individual* parseIndividual(const char* begin, const char* end);

  KESTO::Regex individualRegex;
  KESTO::Vector<float> refFreqs;
  KESTO::Vector<float> qualities;
  KESTO::Vector<int> positions;
  // Reused by every line read, so that long lines are not reallocated each time.
  KESTO::String line;
};

#endif
