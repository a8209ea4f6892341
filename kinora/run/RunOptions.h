#ifndef KINORA_RUNOPTIONS_H
#define KINORA_RUNOPTIONS_H

#include <climits>
#include <ostream>

#include "KESTO/String.h"
#include "kinora/relationship/RelationshipCalibration.h"

/** What one run of kinora does; significance (-n) is part of the father mode. */
enum class Mode { Father, Similarity, BothParents, Relationship, ParentPairs };

/** Everything kinora takes from its command line. */
struct RunOptions {
  KESTO::String pairsFile;          ///< first positional argument (the children file with -b)
  KESTO::String populationFile;     ///< second positional argument
  int first = 0;                    ///< -f: first record index processed
  int last = INT_MAX;               ///< -l X gives X - 1: last record index processed
  int simulationCount = 0;          ///< -n: significance replicates per pair (0: no column)
  bool bothParents = false;         ///< -b
  bool similarity = false;          ///< -s
  bool useMotherMissing = false;    ///< -m
  bool emitPosteriors = false;      ///< -p present
  int numContenders = 0;            ///< -p X
  bool useEligibilityList = false;  ///< -e present
  KESTO::String eligibilityFile;    ///< -e <file>
  bool writeSampleSizes = false;    ///< -w present
  KESTO::String sampleSizeFile;     ///< -w <file>: the sum and count behind the mean sample size
  int threads = 0;                  ///< -t N: threads to use; 0 (no -t) for every CPU the process may use
  bool help = false;                ///< -h: print the usage text with every option and stop
  bool relationships = false;       ///< -L: father versus the most likely other relationship
  double mistypingRate = 0.01;      ///< -E, with -L
  CalibrationSettings calibration;  ///< -P -C -R -k -d, with -L
  bool readCalibration = false;     ///< -I present, with -L
  KESTO::String calibrationIn;      ///< -I <file>: a calibration to read instead of calibrating
  bool writeCalibration = false;    ///< -O present, with -L
  KESTO::String calibrationOut;     ///< -O <file>: where to write the calibration

  /**
   * Reads the options and the two positional arguments. The numbers of -f,
   * -l, -n and -p are read leniently; one that does not read completely gets
   * a warning on warnings. Those of -t and of the settings of -L are read
   * strictly (a plain decimal number, digits only for a count); another is
   * refused with a message naming the option and its range.
   * Throws the usage text unless exactly two positional arguments are given,
   * and one line naming both options for options that do not go together
   * (before any input is read).
   */
  static RunOptions fromCommandLine(int argc, char** argv, std::ostream& warnings);
  /** The one mode the options select: -s before -b, -b before -L, the father mode without any of them. */
  Mode mode() const;
  /** The usage text thrown on a wrong command line (kept as it always was). */
  static KESTO::String usageText();
  /** The option letters, in getopt's form ("e:" takes a value). */
  static const char* optionLetters();
  /** The usage text followed by the options added since (-h prints it). */
  static KESTO::String helpText();
};

#endif
