#ifndef KINORA_PARENTPAIRSEARCH_H
#define KINORA_PARENTPAIRSEARCH_H

#include <vector>

#include "KESTO/WorkerPool.h"
#include "kinora/bothparents/CandidatePairs.h"
#include "kinora/parentpairs/PairHypothesisScorer.h"
#include "kinora/parentpairs/ParentsLodScan.h"

/** A candidate pair with its scores against every hypothesis. */
struct RankedPair {
  int first = -1;    ///< population index of the first member
  int second = -1;   ///< of the second, greater
  long number = -1;  ///< the pair's number among the candidate pairs
  PairHypothesisScore score;
};

/**
 * The best candidate pairs of one child by key, found without scoring every
 * pair against every hypothesis. LOD_parents of every pair comes from the
 * shared-value scan; since the key is LOD_parents minus the largest of 0 and
 * the alternatives' LODs, among them each member as the single parent, it is
 * at most LOD_parents - max(0, either member's single-parent LOD). Pairs are
 * scored in full in decreasing order of that bound until the bound falls
 * below the key of the last pair kept (with a margin for rounding), so the
 * pairs found are exactly those a full evaluation of every pair ranks first.
 */
class ParentPairSearch {
public:
  /** codes were built from individuals; all must outlive the search. */
  ParentPairSearch(const SiteValueCodes& codes, const std::vector<LinearGenotype>& individuals,
                   const CandidatePairs& pairs);

  /**
   * @param scorer    set to the child
   * @param excluded  per individual, whether it is no candidate (the child itself); empty: none is excluded
   * @param keep      how many of the best pairs to return
   * @return the best pairs with at least one site, best first; equal keys in pair order
   */
  std::vector<RankedPair> best(const PairHypothesisScorer& scorer, const std::vector<char>& excluded, int keep,
                               KESTO::WorkerPool& pool);

  /** Per candidate pair, the sites it used in the last search. */
  const std::vector<int>& pairSites() const { return sites; }
  /** How many pairs the last search scored in full. */
  long evaluatedPairs() const { return evaluated; }

  /** @return the statistic of ranked pairs: min(best key, best key - runner-up key); NaN when empty. */
  static double statistic(const std::vector<RankedPair>& ranked);

private:
  void computeBounds(const PairHypothesisScorer& scorer, const std::vector<char>& excluded, KESTO::WorkerPool& pool);
  RankedPair scorePair(const PairHypothesisScorer& scorer, long number) const;

  const std::vector<LinearGenotype>& individuals;
  const CandidatePairs& pairs;
  ParentsLodScan scan;
  std::vector<double> lodParents;
  std::vector<int> sites;
  std::vector<double> single;
  std::vector<double> bounds;
  std::vector<long> order;
  long evaluated = 0;
};

#endif
