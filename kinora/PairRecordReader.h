#ifndef KINORA_PAIRRECORDREADER_H
#define KINORA_PAIRRECORDREADER_H

#include <fstream>
#include <memory>

#include "KESTO/Regex.h"
#include "KESTO/String.h"
#include "model/Individual.h"
#include "popfile/KinReader.h"

/**
 * Reads the records of a pairs file: a line starting "mother-child:", then
 * the mother's and the child's individual lines. Other lines outside the
 * records are skipped.
 */
class PairRecordReader {
public:
  /** Opens the file; throws the file-open message when it cannot. */
  PairRecordReader(const KESTO::String& pairsFile, KinReader& reader);

  /**
   * Reads the next record into mother and child (on the linear scale).
   * @return false at the end of the file; throws "Expecting individual in
   *         file (mother)" or "(child)" for a record cut short, and the
   *         file-read message when reading fails
   */
  bool next(std::unique_ptr<Individual>& mother, std::unique_ptr<Individual>& child);

  /** Throws the file-read message if the stream broke. */
  void checkRead() const;

private:
  KESTO::String fileName;
  KinReader& reader;
  KESTO::Regex recordStart;
  std::ifstream in;
};

#endif
