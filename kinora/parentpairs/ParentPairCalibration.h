#ifndef KINORA_PARENTPAIRCALIBRATION_H
#define KINORA_PARENTPAIRCALIBRATION_H

#include <vector>

#include "KESTO/WorkerPool.h"
#include "kinora/parentpairs/FamilyCounts.h"
#include "kinora/parentpairs/ParentPairModel.h"
#include "kinora/parentpairs/PseudoFamilySimulator.h"
#include "kinora/relationship/CalibrationProgress.h"
#include "kinora/relationship/CalibrationSummary.h"
#include "kinora/relationship/RelationshipCalibration.h"
#include "kinora/relationship/SiteWindows.h"

/**
 * Learns how the statistic of the parent-pair mode relates to being right,
 * by scoring simulated children with the same code as real ones: each
 * pseudo-child plants the relatives that a real child, drawn at random,
 * shows, and takes unrelated candidates from one simulated pool. Its
 * candidate pairs are every pair of its candidates. Each pseudo-child draws
 * from its own generator, so the result does not depend on the threads.
 */
class ParentPairCalibration {
public:
  /**
   * Unrelated candidates of a pseudo-child at most: a pair of two of them,
   * or of a relative and one of them, hardly ever ranks first, and the scan
   * of every pair costs the square of the candidates.
   */
  static constexpr int MAX_UNRELATED = 40;

  /**
   * Every argument is kept by reference.
   * @param candidateCount candidates per pseudo-child at most (the real children's mean)
   * @param studyRelatives the relatives each real child shows
   */
  ParentPairCalibration(const ParentPairModel& model, const std::vector<double>& altFreqs,
                        const std::vector<int>& positions, const std::vector<const int*>& depthDonors,
                        int candidateCount, const std::vector<FamilyCounts>& studyRelatives,
                        const CalibrationSettings& settings);

  /** The outcomes of pseudo-children first .. end-1; any split of the range gives the same ones. */
  std::vector<PseudoPairOutcome> outcomes(int first, int end) const;

  /** All pseudo-children, shared among the pool's threads, reporting to progress when given. */
  std::vector<PseudoPairOutcome> run(KESTO::WorkerPool& workers, CalibrationProgress* progress = nullptr) const;

private:
  struct FamilyScoring;
  PseudoPairOutcome scoreFamily(const PseudoFamily& family, FamilyScoring& scoring) const;

  const ParentPairModel& model;
  const std::vector<double>& altFreqs;
  const CalibrationSettings& settings;
  int candidateCount;
  const std::vector<FamilyCounts>& studyRelatives;
  SiteWindows windows;
  LinkedTransmission transmission;
  ReadObservation observation;
  PseudoPairSimulator reads;
  PseudoFamilySimulator families;
  std::vector<LinearGenotype> unrelated;
};

#endif
