/*
 * Scores a candidate pair against a child by walking the sites in order, skipping each site
 * isUsableSite rejects, and passing the three entries of each used site to the scorer's parents
 * kernel. A candidate without data reaches the kernel as a null pointer.
 */
#include "kinora/bothparents/ParentPairScorer.h"

namespace {

/** The three entries of locus copied to entries, or null when it is missing. */
const float* entriesOf(const Locus& locus, float entries[3]) {
  if (locus.isMissing()) return nullptr;
  for (int k = 0; k < 3; ++k) entries[k] = locus[k];
  return entries;
}

}  // namespace

float ParentPairScorer::scoreSite(const JointScorer& scorer, const Locus& first, const Locus& second,
                                  const Locus& child, int site, float terms[27]) {
  float firstEntries[3], secondEntries[3];
  // The child is never missing here, because isUsableSite rejects such sites first.
  const float childEntries[3] = {child[0], child[1], child[2]};
  return scorer.scoreParentsAt(site, entriesOf(first, firstEntries), entriesOf(second, secondEntries), childEntries,
                               terms);
}

float ParentPairScorer::score(const JointScorer& scorer, const Locus* first, const Locus* second, const Locus* child,
                              int numLoci, bool useMissingParent, int& lociUsed) {
  lociUsed = 0;
  float total = 0.0f;
  float terms[27];
  for (int j = 0; j < numLoci; ++j) {
    if (!isUsableSite(first[j], second[j], child[j], useMissingParent)) continue;
    ++lociUsed;
    // A single float, added to in site order. The scan's per-pair totals grow in this same order
    // to match it.
    total = total + scoreSite(scorer, first[j], second[j], child[j], j, terms);
  }
  // For example, two used sites scoring -1.5 and -2.5 give -2.0.
  return total / static_cast<float>(lociUsed);
}
