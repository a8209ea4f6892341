#ifndef KINORA_SHAREDVALUESCORER_H
#define KINORA_SHAREDVALUESCORER_H

#include <vector>

#include "KESTO/WorkerPool.h"
#include "kinora/scoring/JointScorer.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "model/Population.h"

/**
 * Scores many candidate fathers of one mother-child pair at once. At a coded
 * site the site score of each distinct candidate value is evaluated once
 * (JointScorer::scoreSite, the same arguments) and added to the total of
 * every candidate holding that value; each total still grows site by site in
 * site order, so every score is bit-identical to JointScorer::score. Uncoded
 * sites are evaluated candidate by candidate. When the candidates are few
 * next to the distinct values, every candidate is scored directly instead.
 *
 * The work of a pair is shared out over the threads of a pool: first the
 * value scores by blocks of sites, then the totals by blocks of candidates.
 * One object scores one pair at a time.
 */
class SharedValueScorer {
public:
  /** All three must outlive the scorer; population is the one codes were built from. */
  SharedValueScorer(const JointScorer& scorer, const SiteValueCodes& codes, const Population& population);

  /**
   * scores[k] and lociUsed[k] of candidate population index candidates[k],
   * as JointScorer::score gives them over sites 0 .. numSites - 1.
   * @param mother, child  the pair's log-scale loci, one per site
   */
  void scoreCandidates(const Locus* mother, const Locus* child, bool useMotherMissing,
                       const std::vector<int>& candidates, float* scores, int* lociUsed, KESTO::WorkerPool& pool);

private:
  void collectUsableSites(const Locus* mother, const Locus* child, bool useMotherMissing);
  void scoreValues(const Locus* mother, const Locus* child, int firstSite, int endSite);
  void accumulate(const Locus* mother, const Locus* child, const std::vector<int>& candidates, int first, int end,
                  float* scores, int* lociUsed) const;

  const JointScorer& scorer;
  const SiteValueCodes& codes;
  const Population& population;
  int numSites;
  std::vector<int> usableSites;    ///< sites where the child, and the mother unless missing ones are used, have data
  std::vector<float> valueScores;  ///< per site and code: the site score of that candidate value (0 for MISSING)
};

#endif
