#include "kinora/run/PairRecordReader.h"

#include <cstring>

#include "KESTO/FileError.h"

namespace {

const char RECORD_START[] = "mother-child:";

bool startsRecord(const KESTO::TextSpan& line) {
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
    windowEnded = recordsRead > last;
    if (first <= index && index <= last) return true;
  }
  return false;
}

bool PairRecordReader::next(std::unique_ptr<Individual>& mother, std::unique_ptr<Individual>& child) {
  KESTO::TextSpan line{nullptr, nullptr};
  while (lines->nextLine(line)) {
    if (!startsRecord(line)) continue;
    mother.reset(KinReader::loadIndividual(*lines));
    if (!mother) {
      KESTO::checkRead(in, fileName);
      throw "Expecting individual in file (mother)";
    }
    child.reset(KinReader::loadIndividual(*lines));
    if (!child) {
      KESTO::checkRead(in, fileName);
      throw "Expecting individual in file (child)";
    }
    ++recordsRead;
    return true;
  }
  KESTO::checkRead(in, fileName);
  return false;
}
