#ifndef KINORA_CALIBRATIONFILE_H
#define KINORA_CALIBRATIONFILE_H

#include <string>
#include <vector>

#include "KESTO/String.h"
#include "kinora/relationship/CalibrationSummary.h"
#include "kinora/relationship/RelationshipCalibration.h"
#include "kinora/run/MateEligibility.h"

/**
 * A calibration written to a file, to be read instead of calibrating again
 * (every shard of a study can reuse one). The file holds what the
 * calibration was made for (its settings and a fingerprint of the
 * population: the IDs, the number of sites, the positions and the
 * pseudocount, and of the eligibility list) and what it learnt, every number with as many digits as
 * it needs to read back to the same bits. A file made for other settings or
 * another population is refused with a message naming what differs.
 */
class CalibrationFile {
public:
  /** The modes that calibrate: -L (fathers of mother-child pairs) and -b -L (parent pairs). */
  enum Kind { FATHERS, PARENT_PAIRS };

  /** What a calibration was made for. */
  struct Identity {
    Kind kind = FATHERS;
    CalibrationSettings settings;
    double mistypingRate = 0.0;
    int members = 0;
    std::string idsHash;  ///< 16 hexadecimal digits
    int sites = 0;
    std::string positionsHash;
    std::string eligibilityHash;  ///< "none" without an eligibility list

    /**
     * The identity of a calibration with these settings of a population with
     * these IDs and positions, under this eligibility (the candidates it
     * leaves shape the calibration).
     */
    Identity(const CalibrationSettings& settings, double mistypingRate, const std::vector<std::string>& ids,
             const std::vector<int>& positions, const MateEligibility& eligibility);
    Identity() = default;
  };

  /** Throws when the file cannot be created or written. */
  static void write(const KESTO::String& fileName, const Identity& identity, const CalibrationSummary& summary);

  /** Throws when the file cannot be read, is not a calibration file, or differs from expected. */
  static CalibrationSummary read(const KESTO::String& fileName, const Identity& expected);

  /** @return the 64-bit FNV-1a hash of text as 16 hexadecimal digits. */
  static std::string hash(const std::string& text);
};

#endif
