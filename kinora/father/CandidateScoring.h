#ifndef KINORA_CANDIDATESCORING_H
#define KINORA_CANDIDATESCORING_H

#include <memory>

#include "KESTO/Vector.h"
#include "kinora/run/RunContext.h"
#include "kinora/scoring/Hit.h"
#include "kinora/scoring/SharedValueScorer.h"
#include "model/Allele.h"
#include "model/Individual.h"
#include "model/Population.h"

/**
 * The father mode's scores of candidate fathers (log scale): every usable
 * candidate of a pair, the loaded population's with the shared-value scorer
 * spread over the threads, a simulated copy's one by one. Each scoring's
 * number of usable sites goes to the run's sample sizes.
 */
class CandidateScoring {
public:
  explicit CandidateScoring(RunContext& context) : context(context) {}

  /** Appends a Hit for each usable candidate of population with a finite score, in population order. */
  void collectHits(Individual& mother, Individual& child, Population& population, KESTO::Vector<Hit>& hits);
  /**
   * Score of father as the father of child with mother; negative infinity,
   * and nothing recorded, for a pair that may not mate.
   * @param lociUsed  set to the number of usable sites, also appended to the sample sizes
   */
  float computeJoint(Individual& mother, Individual& child, Individual& father, int& lociUsed);
  /** @return the Hardy-Weinberg frequency of genotype at site. */
  float getBackgroundFreq(Allele genotype, int site);

private:
  void collectHitsShared(Individual& mother, Individual& child, KESTO::Vector<Hit>& hits);
  /** Score of a candidate the caller found usable; records its loci count. */
  float scoreCandidate(Individual& mother, Individual& child, Individual& candidate, int& lociUsed);

  RunContext& context;
  std::unique_ptr<SharedValueScorer> sharedScorer;
};

#endif
