#include "kinora/run/PairRecordReader.h"

#include "KESTO/FileError.h"

PairRecordReader::PairRecordReader(const KESTO::String& pairsFile, KinReader& reader)
    : fileName(pairsFile), reader(reader), recordStart("^mother-child:") {
  KESTO::openInput(in, fileName);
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
  KESTO::String line;
  while (std::getline(in, line)) {
    if (!recordStart.search(line)) continue;
    mother.reset(reader.loadIndividual(in));
    if (!mother) {
      KESTO::checkRead(in, fileName);
      throw "Expecting individual in file (mother)";
    }
    child.reset(reader.loadIndividual(in));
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
