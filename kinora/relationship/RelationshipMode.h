#ifndef KINORA_RELATIONSHIPMODE_H
#define KINORA_RELATIONSHIPMODE_H

#include <memory>
#include <ostream>
#include <vector>

#include "kinora/relationship/CalibrationThresholds.h"
#include "kinora/scoring/LinearGenotype.h"
#include "kinora/relationship/RelationshipModel.h"
#include "kinora/relationship/RelationshipScorer.h"
#include "kinora/relationship/SharedRelationshipScorer.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "kinora/run/RunContext.h"
#include "popfile/KinReader.h"

/**
 * Father inference with -L: every usable candidate is scored against the
 * seven relationships, ranked by key, and the pair's statistic is given the
 * confidence that a calibration on simulated pairs finds for it. Prints a
 * header with the thresholds, one result line per pair (and candidate
 * lines with -p), then the mean sample size.
 */
class RelationshipMode {
public:
  /** Strict and relaxed precision of the calls. */
  static constexpr double STRICT_PRECISION = 0.95;
  static constexpr double RELAXED_PRECISION = 0.8;

  /** @param context started up: population loaded and kept on the linear scale, IDs indexed */
  RelationshipMode(RunContext& context, KinReader& reader);

  void run(std::ostream& out);

private:
  void estimateFrequencies();
  /** @return the mean number of usable candidates of the pairs in the window, rounded; 0 without pairs. */
  int meanCandidateCount();
  void calibrate(int candidateCount);
  void writeHeader(std::ostream& out, int candidateCount) const;
  void inferPair(const Individual& mother, const Individual& child, std::ostream& out);
  void writeResultLine(const Individual& mother, const Individual& child, const std::vector<RelationshipScore>& ranked,
                       std::ostream& out) const;
  void writeCandidateLines(const std::vector<RelationshipScore>& ranked, std::ostream& out) const;

  RunContext& context;
  KinReader& reader;
  std::vector<LinearGenotype> members;
  std::vector<double> altFreqs;
  RelationshipModel model;
  RelationshipScorer scorer;
  std::unique_ptr<SiteValueCodes> memberCodes;
  std::unique_ptr<SharedRelationshipScorer> sharedScorer;
  std::unique_ptr<CalibrationThresholds> thresholds;
  double strictThreshold;
  double relaxedThreshold;
};

#endif
