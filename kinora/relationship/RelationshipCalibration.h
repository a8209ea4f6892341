#ifndef KINORA_RELATIONSHIPCALIBRATION_H
#define KINORA_RELATIONSHIPCALIBRATION_H

#include <memory>
#include <vector>

#include "KESTO/WorkerPool.h"
#include "kinora/relationship/CalibrationProgress.h"
#include "kinora/relationship/CalibrationSummary.h"
#include "kinora/scoring/LinearGenotype.h"
#include "kinora/relationship/LinkedTransmission.h"
#include "kinora/relationship/ParentChildModel.h"
#include "kinora/relationship/ParentChildScorer.h"
#include "kinora/relationship/PseudoPairSimulator.h"
#include "kinora/relationship/ReadObservation.h"
#include "kinora/relationship/RelationshipModel.h"
#include "kinora/relationship/RelativeCounts.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "kinora/relationship/SiteWindows.h"

/** What the calibration simulates; defaults are those of the command line. */
struct CalibrationSettings {
  static constexpr unsigned long DEFAULT_SEED = 20231;

  double proportionSampled = 0.8;  ///< chance that the true father is a candidate
  int pseudoPairs = 2000;
  double recombinationRate = 1.0;  ///< cM per Mb
  float pseudocount = 0.01f;       ///< as given to genoprep
  unsigned long seed = DEFAULT_SEED;
  double readError = 0.01;
};

/**
 * Learns how the statistic of the relationship mode relates to being right,
 * by scoring simulated mother-child pairs with the same code as real ones.
 * Each pseudo-pair plants the close relatives that a real pair, drawn at
 * random, shows among its candidates. Its true mother is scored against its
 * child too, for the check of the stated mothers.
 * Each pseudo-pair draws from its own generator, seeded from the seed and
 * its number, so the result depends on the settings alone, not on how the
 * pseudo-pairs are shared among threads.
 */
class RelationshipCalibration {
public:
  typedef PseudoPairOutcome Outcome;

  /**
   * Simulates the pool of unrelated candidates; every argument is kept by
   * reference.
   * @param altFreqs       the sites' ALT frequencies, also used for scoring
   * @param positions      the sites' positions, for linked transmission
   * @param depthDonors    per real member, one read depth per site
   * @param candidateCount candidates per pseudo-pair (the real set's size)
   * @param studyRelatives the relatives each real pair shows; none planted beyond chance when empty
   */
  RelationshipCalibration(const RelationshipModel& model, const std::vector<double>& altFreqs,
                          const std::vector<int>& positions, const std::vector<const int*>& depthDonors,
                          int candidateCount, const std::vector<RelativeCounts>& studyRelatives,
                          const CalibrationSettings& settings);

  /** The outcomes of pseudo-pairs first .. end-1; any split of the range gives the same ones. */
  std::vector<Outcome> outcomes(int first, int end) const;

  /** All pseudo-pairs, shared among the pool's threads, reporting to progress when given. */
  std::vector<Outcome> run(KESTO::WorkerPool& workers, CalibrationProgress* progress = nullptr) const;

  /** @return the generator seed of stream number of a run with seed. */
  static unsigned long streamSeed(unsigned long seed, unsigned long number);

private:
  void codeValueKeys();

  const RelationshipModel& model;
  const std::vector<double>& altFreqs;
  const CalibrationSettings& settings;
  int candidateCount;
  const std::vector<RelativeCounts>& studyRelatives;
  SiteWindows windows;
  LinkedTransmission transmission;
  ReadObservation observation;
  PseudoPairSimulator simulator;
  ParentChildModel parentChildModel;
  ParentChildScorer motherScorer;
  std::vector<LinearGenotype> unrelated;
  std::unique_ptr<SiteValueCodes> unrelatedCodes;  ///< the pool's values, shared by every pseudo-pair
  /**
   * Per site and ReadObservation::valueKey below OTHER_VALUE, the pool's code
   * of that value (SharedRelationshipScorer::NOT_AMONG_THEM when the pool
   * lacks it or the site is uncoded): the planted relatives share the
   * ratios of the pool's values.
   */
  std::vector<SiteValueCodes::Code> keyCodes;
};

#endif
