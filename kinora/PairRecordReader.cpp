/*
 * Opens a pairs file and returns its mother-child records one at a time. next scans for a line
 * matching recordStart, then loads the mother and the child through KinReader and counts the
 * record in recordsRead. nextInWindow calls next until a record falls inside [first, last]. Once
 * recordsRead passes last, windowEnded stays set and later calls return false without reading.
 * Open and read failures are thrown with errno.
 */
#include "kinora/PairRecordReader.h"

#include <cerrno>

#include "KESTO/FileError.h"

PairRecordReader::PairRecordReader(const KESTO::String& pairsFile, KinReader& reader)
    : fileName(pairsFile), reader(reader), recordStart("^mother-child:") {
  in.open(fileName);
  if (!in.is_open()) throw KESTO::fileError(KESTO::FileAction::Open, fileName, errno);
}

bool PairRecordReader::nextInWindow(long long first, long long last, std::unique_ptr<Individual>& mother,
                                    std::unique_ptr<Individual>& child) {
  while (!windowEnded) {
    if (!next(mother, child)) return false;
    long long index = getRecordIndex();
    // Set after the record that reaches last is read, so that record is still returned.
    windowEnded = recordsRead > last;
    if (first <= index && index <= last) return true;
  }
  return false;
}

bool PairRecordReader::next(std::unique_ptr<Individual>& mother, std::unique_ptr<Individual>& child) {
  KESTO::String line;
  while (std::getline(in, line)) {
    if (!recordStart.search(line)) continue;
    mother.reset(reader.loadIndividual(in));
    if (!mother) {
      checkRead();
      throw "Expecting individual in file (mother)";
    }
    child.reset(reader.loadIndividual(in));
    if (!child) {
      checkRead();
      throw "Expecting individual in file (child)";
    }
    ++recordsRead;
    return true;
  }
  checkRead();
  return false;
}

// A stream that broke while being read ends its loop like end of file.
void PairRecordReader::checkRead() const {
  if (in.bad()) throw KESTO::fileError(KESTO::FileAction::Read, fileName, errno);
}
