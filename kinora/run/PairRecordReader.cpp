/*
 * Scans a pairs file line by line for "mother-child:" records, loads the two individual lines that
 * follow each one, and counts the records. nextInWindow wraps next and stops for good once a
 * record at or past last has been read. reportIfEmpty relies on the same count.
 */
#include "kinora/run/PairRecordReader.h"

#include <cstring>

#include "KESTO/FileError.h"

namespace {

const char RECORD_START[] = "mother-child:";

bool startsRecord(const KESTO::TextSpan& line) {
  // sizeof counts the terminating null, hence the minus one. A line holding only the prefix still
  // starts a record.
  const size_t length = sizeof RECORD_START - 1;
  return line.length() >= length && std::memcmp(line.begin, RECORD_START, length) == 0;
}

}  // namespace

PairRecordReader::PairRecordReader(const KESTO::String& pairsFile, KinReader& reader) : fileName(pairsFile) {
  KESTO::openInput(in, fileName);
  lines.reset(new LineBlockReader(in, fileName, reader.maxIndividualLineLength()));
}

bool PairRecordReader::nextInWindow(long long first, long long last, std::unique_ptr<Individual>& mother,
                                    std::unique_ptr<Individual>& child) {
  while (!windowEnded) {
    if (!next(mother, child)) return false;
    long long index = getRecordIndex();
    // Once recordsRead exceeds last, the record just read is the last one allowed, so no later
    // call reads another. With last = 2, record 2 is returned and the next call returns false.
    // With last = -1, record 0 is read, falls outside the window and ends it.
    windowEnded = recordsRead > last;
    if (first <= index && index <= last) return true;
  }
  return false;
}

bool PairRecordReader::next(std::unique_ptr<Individual>& mother, std::unique_ptr<Individual>& child) {
  KESTO::TextSpan line{nullptr, nullptr};
  while (lines->nextLine(line)) {
    // Lines outside a record, such as blank or header lines, are skipped.
    if (!startsRecord(line)) continue;
    mother.reset(KinReader::loadIndividual(*lines));
    if (!mother) {
      // The stream is checked first, so a failed read is reported as such and not as a record cut
      // short.
      KESTO::checkRead(in, fileName);
      throw "Expecting individual in file (mother)";
    }
    child.reset(KinReader::loadIndividual(*lines));
    if (!child) {
      KESTO::checkRead(in, fileName);
      throw "Expecting individual in file (child)";
    }
    // The count rises only after both individuals loaded, so getRecordIndex names this record.
    ++recordsRead;
    return true;
  }
  KESTO::checkRead(in, fileName);
  return false;
}

void PairRecordReader::reportOwnMother(std::ostream& warnings, const Individual& child, long long recordIndex) {
  warnings << "kinora: pair record " << recordIndex << " names " << child.getID()
           << " as the mother of itself; the record gets NA" << std::endl;
}

void PairRecordReader::reportIfEmpty(std::ostream& warnings) const {
  // Any record read, inside the window or not, silences the warning.
  if (recordsRead > 0) return;
  warnings << "kinora: the pairs file " << fileName
           << " holds no \"mother-child:\" record; a pairs file, as makepairs writes it, is a \"mother-child:\" line "
              "followed by the mother's and the child's individual lines, for each pair"
           << std::endl;
}
