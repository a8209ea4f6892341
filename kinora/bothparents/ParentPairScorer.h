#ifndef KINORA_PARENTPAIRSCORER_H
#define KINORA_PARENTPAIRSCORER_H

#include "kinora/scoring/JointScorer.h"
#include "model/Locus.h"

/**
 * The score of two candidates as the parents of a child, evaluated pair by
 * pair and site by site: the father score's site kernel with the first
 * candidate in the mother's place and the second in the father's. This is
 * the plain evaluation; the shared-value scan must agree with it bit for bit.
 */
class ParentPairScorer {
public:
  /**
   * Whether a site enters a pair's score: the child has data and so have
   * both candidates; with useMissingParent it is enough that one of them has.
   * A site that both candidates lack says nothing about the pair and is never used.
   */
  static bool isUsableSite(const Locus& first, const Locus& second, const Locus& child, bool useMissingParent) {
    if (child.isMissing()) return false;
    if (first.isMissing() && second.isMissing()) return false;
    return useMissingParent || (!first.isMissing() && !second.isMissing());
  }

  /**
   * Mean site score of first (mother's place) and second (father's place)
   * over the usable sites 0..numLoci-1; a candidate without data at a used
   * site is weighed by the site's background genotype frequencies, as a
   * missing mother is. numLoci must not exceed scorer.getNumSites().
   * @param lociUsed  set to the number of usable sites
   * @return the mean; not a number when no site is usable
   */
  static float score(const JointScorer& scorer, const Locus* first, const Locus* second, const Locus* child,
                     int numLoci, bool useMissingParent, int& lociUsed);

  /** The site score of one usable site j, missing entries replaced by the site's background. */
  static float scoreSite(const JointScorer& scorer, const Locus& first, const Locus& second, const Locus& child,
                         int site, float terms[27]);
};

#endif
