#ifndef KINORA_PAIRRECORDREADER_H
#define KINORA_PAIRRECORDREADER_H

#include <fstream>
#include <memory>
#include <ostream>

#include "KESTO/String.h"
#include "model/Individual.h"
#include "popfile/KinReader.h"
#include "popfile/LineBlockReader.h"

/**
 * Reads the records of a pairs file: a line starting "mother-child:", then
 * the mother's and the child's individual lines. Other lines outside the
 * records are skipped. Every line is bounded as the population file's
 * individual lines are; a longer one is an error naming the file and the line.
 */
class PairRecordReader {
public:
  /** Opens the file; throws the file-open message when it cannot. reader has loaded the population. */
  PairRecordReader(const KESTO::String& pairsFile, KinReader& reader);

  /**
   * Reads the next record whose index (from 0, in file order) lies in
   * first..last into mother and child (on the linear scale). The records
   * before first are read and passed over; none is read after last, except
   * that the first record is always read.
   * @return false at the end of the file or of the window; throws
   *         "Expecting individual in file (mother)" or "(child)" for a record
   *         cut short, and the file-read message when reading fails
   */
  bool nextInWindow(long long first, long long last, std::unique_ptr<Individual>& mother,
                    std::unique_ptr<Individual>& child);

  /** @return whether a record names its child as its own mother (the same ID): it has no father to find. */
  static bool isOwnMother(const Individual& mother, const Individual& child) { return mother.getID() == child.getID(); }
  /** Writes the warning that the record recordIndex names child as its own mother and gets NA. */
  static void reportOwnMother(std::ostream& warnings, const Individual& child, long long recordIndex);
  /** Writes the warning about a pairs file without records, when no record was read. */
  void reportIfEmpty(std::ostream& warnings) const;

  /** @return the index of the record nextInWindow returned last */
  long long getRecordIndex() const { return recordsRead - 1; }
  /** @return how many records were read, the window's or not */
  long long getRecordsRead() const { return recordsRead; }

private:
  /** Reads the next record; @return false at the end of the file. */
  bool next(std::unique_ptr<Individual>& mother, std::unique_ptr<Individual>& child);

  KESTO::String fileName;
  std::ifstream in;
  std::unique_ptr<LineBlockReader> lines;
  long long recordsRead = 0;
  bool windowEnded = false;
};

#endif
