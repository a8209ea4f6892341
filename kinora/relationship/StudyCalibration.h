#ifndef KINORA_STUDYCALIBRATION_H
#define KINORA_STUDYCALIBRATION_H

#include <algorithm>
#include <iostream>
#include <ostream>
#include <vector>

#include "KESTO/WorkerPool.h"
#include "kinora/relationship/CalibrationFile.h"
#include "kinora/relationship/CalibrationProgress.h"
#include "kinora/relationship/CalibrationSummary.h"
#include "kinora/run/ProgressLine.h"
#include "kinora/run/RunContext.h"

/**
 * The steps the two calibrating modes (-L and -b -L) share: the identity of
 * a calibration of the study, the real members' depths the simulation
 * reads with, reading a calibration file (-I) or simulating, writing the
 * file (-O), and sharing the simulated pseudo-pairs among the threads.
 */
class StudyCalibration {
public:
  /** What a calibration of the context's study, with these positions, by this mode is made for. */
  static CalibrationFile::Identity identity(RunContext& context, const std::vector<int>& positions,
                                            CalibrationFile::Kind kind);

  /** Per member of the population, one read depth per site. */
  static std::vector<const int*> depthDonors(RunContext& context);

  /**
   * Writes the "#thresholds" line of a calibration made with settings.
   * @param simulatedName  what the simulation scores ("pseudo-pairs", "pseudo-children")
   * @param plantedName    the column of the mean number of planted relatives
   */
  static void writeThresholds(std::ostream& out, const CalibrationSummary& summary, const CalibrationSettings& settings,
                              const char* simulatedName, const char* plantedName);

  /** @return total / count rounded, 0 when count is 0. */
  static int roundedMean(long long total, size_t count);

  /**
   * Reads the calibration file given with -I, or calibrates with simulate,
   * then writes the file given with -O.
   * @param simulate  called as simulate(depthDonors, progress) -> CalibrationSummary
   * @param pseudoPairs  how many pseudo-pairs the simulation scores, for its progress
   */
  template <class Simulate>
  static CalibrationSummary obtain(RunContext& context, const CalibrationFile::Identity& identity, int pseudoPairs,
                                   Simulate simulate) {
    const RunOptions& options = context.getOptions();
    CalibrationSummary summary;
    if (options.readCalibration) {
      summary = CalibrationFile::read(options.calibrationIn, identity);
    } else {
      ProgressLine line;
      CalibrationProgress progress(pseudoPairs, line, std::cerr);
      summary = simulate(depthDonors(context), progress);
    }
    if (options.writeCalibration) CalibrationFile::write(options.calibrationOut, identity, summary);
    return summary;
  }

  /**
   * The outcomes of pseudo-pairs 0 .. total-1, perTask at a time over the
   * pool's threads, in their numbers' order whatever the threads.
   * @param outcomes  called as outcomes(first, end) -> std::vector<Outcome>
   */
  template <class Outcome, class Outcomes>
  static std::vector<Outcome> runInTasks(int total, int perTask, KESTO::WorkerPool& workers,
                                         CalibrationProgress* progress, Outcomes outcomes) {
    const int numTasks = (total + perTask - 1) / perTask;
    std::vector<std::vector<Outcome>> parts(numTasks);
    workers.forEach(numTasks, [&](int t) {
      parts[t] = outcomes(t * perTask, std::min(total, (t + 1) * perTask));
      if (progress != nullptr) progress->pairsDone(static_cast<int>(parts[t].size()));
    });
    std::vector<Outcome> all;
    for (const std::vector<Outcome>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }
};

#endif
