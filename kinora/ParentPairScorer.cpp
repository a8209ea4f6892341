/*
 * Scores a candidate pair of parents against a child one site at a time, and as a mean over the
 * sites usable for the pair. A missing parent's entries are replaced by the site's log background
 * frequencies before JointScorer::scoreSite combines both parents, the child's entries, the log
 * transmission table and the shifted background.
 */
#include "kinora/ParentPairScorer.h"

namespace {

/** The three entries of locus, or the site's log background frequencies when it is missing. */
const float* entriesOrBackground(const JointScorer& scorer, const Locus& locus, int site, float entries[3]) {
  if (locus.isMissing()) return scorer.getLogBackground(site);
  for (int k = 0; k < 3; ++k) entries[k] = locus[k];
  return entries;
}

}  // namespace

float ParentPairScorer::scoreSite(const JointScorer& scorer, const Locus& first, const Locus& second,
                                  const Locus& child, int site, float terms[27]) {
  float firstEntries[3], secondEntries[3];
  const float childEntries[3] = {child[0], child[1], child[2]};
  return JointScorer::scoreSite(entriesOrBackground(scorer, first, site, firstEntries),
                                entriesOrBackground(scorer, second, site, secondEntries), childEntries,
                                scorer.getLogTransmission(), scorer.getLogShiftedBackground(site), terms);
}

float ParentPairScorer::score(const JointScorer& scorer, const Locus* first, const Locus* second,
                              const Locus* child, int numLoci, bool useMissingParent, int& lociUsed) {
  lociUsed = 0;
  float total = 0.0f;
  float terms[27];
  for (int j = 0; j < numLoci; ++j) {
    if (!isUsableSite(first[j], second[j], child[j], useMissingParent)) continue;
    ++lociUsed;
    total = total + scoreSite(scorer, first[j], second[j], child[j], j, terms);
  }
  // With no usable site, both total and lociUsed are 0, so the result is 0/0, a NaN.
  return total / static_cast<float>(lociUsed);
}
