#ifndef KINORA_PARENTPAIRSMODE_H
#define KINORA_PARENTPAIRSMODE_H

#include <memory>
#include <ostream>
#include <vector>

#include "kinora/bothparents/CandidatePairs.h"
#include "kinora/parentpairs/FamilyCounts.h"
#include "kinora/parentpairs/PairHypothesisScorer.h"
#include "kinora/parentpairs/ParentPairModel.h"
#include "kinora/parentpairs/ParentPairSearch.h"
#include "kinora/relationship/CalibrationSummary.h"
#include "kinora/relationship/LinearStudy.h"
#include "kinora/relationship/ParentChildScorer.h"
#include "kinora/relationship/SiteWindows.h"
#include "kinora/run/RunContext.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "popfile/KinReader.h"

/** What the parent-pair mode keeps of a real child between scoring it and writing its lines. */
struct ScoredChild {
  KESTO::String childID;
  std::vector<RankedPair> top;  ///< the best pairs (as many as the lines need), best first
  double stat;                  ///< NaN without a pair
  double deficit;               ///< the best pair's window deficit; NaN without a pair
  double firstKey;              ///< the best pair's members' keys as a single parent; NaN without a pair
  double secondKey;
};

/**
 * Parent inference with -b -L: for each child of the children file, every
 * candidate pair of parents is scored against the alternatives (a single
 * parent, a parent and a relative, two second-degree relatives), the pairs
 * are ranked by key, and the child's statistic is given the probability that
 * the best pair is the true one, learnt by a calibration on simulated
 * children that plant the relatives the real children show. The real
 * children are scored first (all of the file's when calibrating), then the
 * calibration runs (or is read from a file). Prints a header with the
 * thresholds, one result line per child (and pair lines with -p), then the
 * mean sample size.
 */
class ParentPairsMode {
public:
  /** @param context started up: population loaded and kept on the linear scale, IDs indexed */
  ParentPairsMode(RunContext& context, KinReader& reader);

  void run(std::ostream& out);

private:
  void prepare();
  void scoreChildren();
  ScoredChild scoreChild(const Individual& child, bool inWindow);
  /** The child's relatives among the candidates other than the best pair, and the pair's single-parent keys. */
  void readRelatives(const LinearGenotype& child, ScoredChild& scored);
  void calibrate();
  void writeHeader(std::ostream& out) const;
  void writeResultLine(const ScoredChild& child, std::ostream& out) const;
  void writePairLines(const ScoredChild& child, std::ostream& out) const;

  RunContext& context;
  KinReader& reader;
  LinearStudy study;
  ParentPairModel model;
  ParentChildModel pairwiseModel;
  std::unique_ptr<SiteWindows> windows;
  std::unique_ptr<SiteValueCodes> codes;
  std::unique_ptr<CandidatePairs> pairs;
  std::unique_ptr<ParentPairSearch> search;
  std::unique_ptr<PairHypothesisScorer> scorer;
  std::unique_ptr<ParentChildScorer> pairwiseScorer;
  std::vector<char> inSomePair;  ///< per individual: a member of some candidate pair
  std::vector<ParentChildScore> pairwise;
  std::vector<char> isChild;                 ///< per individual: it has the current child's ID
  std::vector<ScoredChild> scoredChildren;   ///< the children of the -f/-l window
  std::vector<FamilyCounts> studyRelatives;  ///< of every child scored, for the calibration
  std::vector<double> studyStats;
  long long studyCandidates = 0;
  CalibrationSummary calibration;
};

#endif
