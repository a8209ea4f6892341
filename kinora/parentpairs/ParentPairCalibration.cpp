/*
 * Runs simulated children through the same scorer and search as real children and records, per
 * pseudo-child, the statistic and whether the planted pair ranked first. The constructor builds
 * the simulators and one pool of unrelated individuals from its own seed stream. outcomes reseeds
 * one generator from each pseudo-child's index, draws a real child's relative counts, simulates
 * the family and scores it. run splits the indices into tasks over the worker pool, so the
 * outcomes do not depend on the split.
 */
#include "kinora/parentpairs/ParentPairCalibration.h"

#include <algorithm>
#include <cmath>

#include "kinora/parentpairs/PairHypothesisScorer.h"
#include "kinora/parentpairs/ParentPairSearch.h"
#include "kinora/relationship/StudyCalibration.h"

namespace {

// Stream of the unrelated pool. As an unsigned value it lies above every non-negative int index k,
// so it never shares a seed stream with a pseudo-child.
const unsigned long POOL_STREAM = 0xFFFFFFFFUL;
// Pseudo-children handed to one task of runInTasks.
const int CHILDREN_PER_TASK = 4;

}  // namespace

/** What scoring a pseudo-child reuses from one to the next. */
struct ParentPairCalibration::FamilyScoring {
  // A pool of one, so each pseudo-child's search runs alone, and the parallelism comes from the
  // tasks.
  KESTO::WorkerPool callerOnly{1};
  PairHypothesisScorer scorer;
  // Reused from family to family so its storage is not reallocated.
  std::vector<LinearGenotype> candidates;

  FamilyScoring(const ParentPairModel& model, const std::vector<double>& altFreqs) : scorer(model, altFreqs) {}
};

ParentPairCalibration::ParentPairCalibration(const ParentPairModel& model, const std::vector<double>& altFreqs,
                                             const std::vector<int>& positions,
                                             const std::vector<const int*>& depthDonors, int candidateCount,
                                             const std::vector<FamilyCounts>& studyRelatives,
                                             const CalibrationSettings& settings)
    : model(model),
      altFreqs(altFreqs),
      settings(settings),
      candidateCount(depthDonors.empty() ? 0 : candidateCount),
      studyRelatives(studyRelatives),
      windows(positions),
      transmission(positions, settings.recombinationRate),
      observation(settings.readError, settings.pseudocount),
      reads(altFreqs, transmission, observation, depthDonors),
      families(altFreqs, transmission, reads) {
  if (this->candidateCount <= 0) return;
  PseudoPairGenerator poolGenerator(RelationshipCalibration::streamSeed(settings.seed, POOL_STREAM));
  // Capped at MAX_UNRELATED: a candidateCount of 25 gives 25 pool members, and 100 gives 40.
  unrelated.resize(std::min(this->candidateCount, MAX_UNRELATED));
  for (LinearGenotype& individual : unrelated) reads.simulateUnrelated(poolGenerator, individual);
}

PseudoPairOutcome ParentPairCalibration::scoreFamily(const PseudoFamily& family, FamilyScoring& scoring) const {
  std::vector<LinearGenotype>& candidates = scoring.candidates;
  // The relatives first, then unrelated ones up to the real children's number of candidates.
  const int numRelatives = static_cast<int>(family.relatives.size());
  // For example, candidateCount 10 with 3 relatives takes 7 unrelated, and 12 relatives take none.
  // The count is also capped by the pool's size.
  const int numUnrelated = std::min(static_cast<int>(unrelated.size()), std::max(0, candidateCount - numRelatives));
  // Relatives come first, so candidates 0 and 1 are the ones the outcome treats as the planted
  // pair.
  candidates.assign(family.relatives.begin(), family.relatives.end());
  candidates.insert(candidates.end(), unrelated.begin(), unrelated.begin() + numUnrelated);
  const int numSites = static_cast<int>(altFreqs.size());
  // Rebuilt for each family because the candidate list changes.
  SiteValueCodes codes(candidates, numSites, scoring.callerOnly, ParentsLodScan::MAX_TABLE_VALUES);
  CandidatePairs pairs(
      static_cast<int>(candidates.size()), [](int, int) { return true; }, true);
  PairHypothesisScorer& scorer = scoring.scorer;
  // Must precede the search, which reads the scorer's informative sites and matrices.
  scorer.setChild(family.child);
  ParentPairSearch search(codes, candidates, pairs);
  // Keeps two pairs so the statistic can use the runner-up. The empty list excludes no candidate.
  std::vector<RankedPair> ranked = search.best(scorer, {}, 2, scoring.callerOnly);
  PseudoPairOutcome outcome;
  outcome.stat = ParentPairSearch::statistic(ranked);
  // Counts as right only if the family has both members and the best pair is exactly candidates 0
  // and 1.
  outcome.right = family.bothPresent && !ranked.empty() && ranked[0].first == 0 && ranked[0].second == 1;
  outcome.fatherPresent = family.bothPresent;
  outcome.fatherDeficit =
      family.bothPresent ? scorer.windowDeficit(candidates[0], candidates[1], windows) : std::nan("");
  outcome.plantedSons = family.planted;
  outcome.motherKey = std::nan("");  // no mother is stated
  return outcome;
}

std::vector<PseudoPairOutcome> ParentPairCalibration::outcomes(int first, int end) const {
  std::vector<PseudoPairOutcome> results;
  // Disabled calibration or an empty range gives no outcomes.
  if (candidateCount <= 0 || first >= end) return results;
  PseudoFamily family;
  FamilyScoring scoring(model, altFreqs);
  PseudoPairGenerator generator(0);
  for (int k = first; k < end; ++k) {
    // Seeding from k alone makes pseudo-child k the same in any task.
    generator.seed(RelationshipCalibration::streamSeed(settings.seed, static_cast<unsigned long>(k)));
    FamilyCounts study;
    // gsl_rng_uniform_int draws an index in [0, n). With no study relatives, the counts stay zero.
    if (!studyRelatives.empty()) study = studyRelatives[gsl_rng_uniform_int(generator.gsl(), studyRelatives.size())];
    families.simulate(settings.proportionSampled, study, candidateCount, generator, family);
    results.push_back(scoreFamily(family, scoring));
  }
  return results;
}

std::vector<PseudoPairOutcome> ParentPairCalibration::run(KESTO::WorkerPool& workers,
                                                          CalibrationProgress* progress) const {
  // Zero pseudo-children when calibration is disabled.
  return StudyCalibration::runInTasks<PseudoPairOutcome>(candidateCount > 0 ? settings.pseudoPairs : 0,
                                                         CHILDREN_PER_TASK, workers, progress,
                                                         [this](int first, int end) { return outcomes(first, end); });
}
