/*
 * Gathers what a calibration of the study is identified by and simulated from, and formats its
 * summary line. identity combines the population's IDs with the run's calibration options and
 * eligibility. depthDonors hands out one pointer per member, in population order. writeThresholds
 * prints "NA" for any summary value that is not a number.
 */
#include "kinora/relationship/StudyCalibration.h"

#include <cmath>
#include <string>

#include "kinora/run/ResultColumn.h"

CalibrationFile::Identity StudyCalibration::identity(RunContext& context, const std::vector<int>& positions,
                                                     CalibrationFile::Kind kind) {
  const RunOptions& options = context.getOptions();
  Population& population = context.getPopulation();
  std::vector<std::string> ids;
  // The IDs go in population index order, the same order depthDonors uses.
  for (int i = 0; i < population.size(); ++i) ids.push_back(population[i]->getID());
  CalibrationFile::Identity identity(options.calibration, options.mistypingRate, ids, positions,
                                     context.getEligibility());
  // The kind is set after construction because the constructor call takes none.
  identity.kind = kind;
  return identity;
}

std::vector<const int*> StudyCalibration::depthDonors(RunContext& context) {
  Population& population = context.getPopulation();
  std::vector<const int*> donors;
  for (int i = 0; i < population.size(); ++i) donors.push_back(population[i]->getDepth().data());
  return donors;
}

int StudyCalibration::roundedMean(long long total, size_t count) {
  // An empty count gives 0 instead of dividing by zero. Otherwise halves round away from zero:
  // roundedMean(7, 2) is llround(3.5), which is 4.
  if (count == 0) return 0;
  return static_cast<int>(std::llround(static_cast<double>(total) / static_cast<double>(count)));
}

void StudyCalibration::writeThresholds(std::ostream& out, const CalibrationSummary& summary,
                                       const CalibrationSettings& settings, const char* simulatedName,
                                       const char* plantedName) {
  // The line alternates labels and values, tab-separated. simulatedName labels
  // settings.pseudoPairs and plantedName labels meanPlantedSons, so one line format serves both
  // calibrating modes.
  out << "#thresholds\tstrict\t" << NumberOrNA{summary.strict} << "\trelaxed\t" << NumberOrNA{summary.relaxed}
      << "\tveto\t" << NumberOrNA{summary.veto} << '\t' << simulatedName << '\t' << settings.pseudoPairs
      << "\tcandidates\t" << summary.candidateCount << "\tsampled\t" << settings.proportionSampled << '\t'
      << plantedName << '\t' << NumberOrNA{summary.meanPlantedSons} << "\testimated_sampled\t"
      << NumberOrNA{summary.sampledShare} << "\tseed\t" << settings.seed << '\n';
}
