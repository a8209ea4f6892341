#ifndef KINORA_WINDOWDEFICIT_H
#define KINORA_WINDOWDEFICIT_H

#include "kinora/scoring/LinearGenotype.h"
#include "kinora/relationship/RelationshipScorer.h"
#include "kinora/relationship/SiteWindows.h"

/**
 * A check that linkage cannot fool: a true father shares one haplotype with
 * the child along the whole genome, while a son, brother or father of the
 * father has stretches where he shares none. The deficit sums
 * log(PO / HSp) of a candidate per window and adds up the windows that are
 * negative: 0 when every window favours "father", very negative when whole
 * windows favour "relative of the father".
 */
class WindowDeficit {
public:
  /** @param pairScorer set to the pair; candidate has as many sites */
  static double of(const RelationshipScorer& pairScorer, const LinearGenotype& candidate, const SiteWindows& windows);
};

#endif
