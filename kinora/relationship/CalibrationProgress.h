#ifndef KINORA_CALIBRATIONPROGRESS_H
#define KINORA_CALIBRATIONPROGRESS_H

#include <mutex>
#include <ostream>
#include <string>

#include "kinora/run/ProgressLine.h"

/**
 * The calibration's progress: the pseudo-pairs done and an estimate of the
 * time left on a progress line, and one warning, whatever standard error
 * is, when the first pseudo-pairs' pace says the whole calibration takes
 * more than about an hour. Threads report their pseudo-pairs as they finish.
 */
class CalibrationProgress {
public:
  static constexpr double WARN_SECONDS = 3600.0;
  /** Pseudo-pairs done before the pace is judged. */
  static constexpr int PACE_PAIRS = 64;

  /** @param line  drawn on when enabled; its clock starts the calibration's */
  CalibrationProgress(int total, ProgressLine& line, std::ostream& warnings);

  /** Adds count finished pseudo-pairs; safe from any thread. */
  void pairsDone(int count);

  /** @return the progress text after done of total pseudo-pairs in elapsed seconds. */
  static std::string text(int done, int total, double elapsed);
  /** @return the warning for a calibration of total pseudo-pairs whose first done took elapsed seconds; empty when it takes under WARN_SECONDS. */
  static std::string paceWarning(int done, int total, double elapsed);
  /** @return seconds as "2 h 05 min", "4 min 10 s" or "12 s". */
  static std::string duration(double seconds);

private:
  std::mutex mutex;
  int total;
  int done = 0;
  bool paceJudged = false;
  ProgressLine& line;
  std::ostream& warnings;
};

#endif
