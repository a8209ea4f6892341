#ifndef KINORA_RELATIONSHIPMODE_H
#define KINORA_RELATIONSHIPMODE_H

#include <memory>
#include <ostream>
#include <vector>

#include "kinora/relationship/CalibrationSummary.h"
#include "kinora/relationship/LinearStudy.h"
#include "kinora/relationship/ParentChildModel.h"
#include "kinora/relationship/ParentChildScorer.h"
#include "kinora/scoring/LinearGenotype.h"
#include "kinora/relationship/RelationshipModel.h"
#include "kinora/relationship/RelationshipScorer.h"
#include "kinora/relationship/ScoredPair.h"
#include "kinora/relationship/SharedRelationshipScorer.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "kinora/relationship/SiteWindows.h"
#include "kinora/run/RunContext.h"
#include "popfile/KinReader.h"

/**
 * Father inference with -L: every usable candidate is scored against the
 * seven relationships, ranked by key, and the pair's statistic is given the
 * probability that the best is the father, learnt by a calibration on
 * simulated pairs that plant the relatives the real pairs show. The real
 * pairs are scored first (all of the file's when calibrating, so that every
 * window of a study calibrates alike), then the calibration runs (or is read
 * from a file). The stated mother is checked against the child with the
 * pairwise parent-child model; the calibration's true mothers say how low
 * her key may fall. Prints a header with the thresholds, one result line per
 * pair (and candidate lines with -p), then the mean sample size.
 */
class RelationshipMode {
public:
  /** The estimated sampled share is reported as low when it is below -P by more than this. */
  static constexpr double LOW_SHARE_MARGIN = 0.1;

  /** @param context started up: population loaded and kept on the linear scale, IDs indexed */
  RelationshipMode(RunContext& context, KinReader& reader);

  void run(std::ostream& out);

private:
  void estimateFrequencies();
  void scorePairs();
  /** @param inWindow whether the pair is one of the run's (its sites then count in the mean sample size) */
  ScoredPair scorePair(const Individual& mother, const Individual& child, bool inWindow);
  /** @return the mean number of usable candidates of every pair of the file, rounded; 0 without pairs. */
  int meanCandidateCount() const;
  void calibrate();
  void warnOfLowSampledShare() const;
  void writeHeader(std::ostream& out) const;
  void writeResultLine(const ScoredPair& pair, std::ostream& out) const;
  /** The stated mother's key and call, and the end of the line. */
  void writeMotherColumns(const ScoredPair& pair, std::ostream& out) const;
  void writeCandidateLines(const ScoredPair& pair, std::ostream& out) const;

  RunContext& context;
  KinReader& reader;
  LinearStudy study;
  RelationshipModel model;
  RelationshipScorer scorer;
  ParentChildModel parentChildModel;
  std::unique_ptr<ParentChildScorer> motherScorer;
  std::unique_ptr<SiteWindows> windows;
  std::unique_ptr<SiteValueCodes> memberCodes;
  std::unique_ptr<SharedRelationshipScorer> sharedScorer;
  std::vector<ScoredPair> scoredPairs;         ///< the pairs of the -f/-l window
  std::vector<RelativeCounts> studyRelatives;  ///< of every pair scored, for the calibration
  std::vector<double> studyStats;
  long long studyCandidates = 0;  ///< usable candidates summed over every pair scored
  CalibrationSummary calibration;
};

#endif
