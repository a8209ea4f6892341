#ifndef KINORA_SHAREDRELATIONSHIPSCORER_H
#define KINORA_SHAREDRELATIONSHIPSCORER_H

#include <vector>

#include "KESTO/WorkerPool.h"
#include "kinora/LinearGenotype.h"
#include "kinora/RelationshipScorer.h"
#include "kinora/SiteValueCodes.h"

/**
 * Scores many candidates of one mother-child pair against the seven
 * relationships at once. At a coded site the six ratios of each distinct
 * candidate value are evaluated once per pair (RelationshipModel::
 * candidateRatios, the same arguments as RelationshipScorer::score) and
 * multiplied into the products of every candidate holding that value. Each
 * candidate's products still grow site by site in site order, with the
 * logarithms taken after the same sites, so every score is bit-identical to
 * RelationshipScorer::score. Uncoded sites are evaluated candidate by
 * candidate; when the candidates are few next to the distinct values, every
 * candidate is scored directly.
 *
 * One object scores one pair at a time; the scorer passed in holds the pair.
 */
class SharedRelationshipScorer {
public:
  /** Both must outlive the object; codes were built from individuals. */
  SharedRelationshipScorer(const SiteValueCodes& codes, const std::vector<LinearGenotype>& individuals);

  /**
   * scores[k] of individual candidates[k], as pairScorer.score gives it
   * (candidate fields left alone), over the threads of pool.
   * @param pairScorer  set to the pair; as many sites as the codes
   */
  void scoreCandidates(const RelationshipScorer& pairScorer, const std::vector<int>& candidates,
                       RelationshipScore* scores, KESTO::WorkerPool& pool);
  /** The same on the calling thread alone. */
  void scoreCandidates(const RelationshipScorer& pairScorer, const std::vector<int>& candidates,
                       RelationshipScore* scores);

private:
  /** @return whether scoring candidate by candidate costs no more than sharing. */
  bool direct(int numCandidates) const;
  void collectInformativeSites(const RelationshipScorer& pairScorer);
  /** Ratios of every value of informative sites first .. end - 1 (positions in that list). */
  void valueRatios(const RelationshipScorer& pairScorer, int first, int end);
  void accumulate(const RelationshipScorer& pairScorer, const int* candidates, int count,
                  RelationshipScore* scores) const;

  const SiteValueCodes& codes;
  const std::vector<LinearGenotype>& individuals;
  std::vector<int> informativeSites;  ///< sites where the mother or the child has data
  std::vector<double> ratios;         ///< six per site and code: u_R / u_U of that value (unused for MISSING)
};

#endif
