/*
 * Scores a stated parent against a child. The constructor stores each site's four joint laws.
 * score() weights each site's laws with the two likelihood triples, divides each by the unrelated
 * sum and passes the ratios to BatchedLogSums, which turns them into LODs. From these LODs the key
 * compares PO with its best rival.
 */
#include "kinora/relationship/ParentChildScorer.h"

#include <algorithm>
#include <cmath>

#include "kinora/relationship/BatchedLogSums.h"
#include "kinora/relationship/RelationshipScorer.h"

int ParentChildScore::alternative() const {
  int best = PW_U;
  // PO at index 1 is skipped; the comparison is strict, so a tie keeps the earlier entry, and U
  // wins when no LOD is above 0.
  for (int r = PW_FS; r < NUM_PAIRWISE; ++r)
    if (lod[r] > lod[best]) best = r;
  return best;
}

ParentChildScorer::ParentChildScorer(const ParentChildModel& model, const std::vector<double>& altFreqs)
    : numSites(static_cast<int>(altFreqs.size())),
      batch(RelationshipScorer::logBatch(model.getMistypingRate(), altFreqs)),
      laws(LAW_VALUES * altFreqs.size()) {
  double siteLaws[NUM_PAIRWISE][9];
  for (int j = 0; j < numSites; ++j) {
    model.jointLaws(altFreqs[j], siteLaws);
    std::copy(&siteLaws[0][0], &siteLaws[0][0] + LAW_VALUES, &laws[LAW_VALUES * static_cast<size_t>(j)]);
  }
}

void ParentChildScorer::score(const LinearGenotype& parent, const LinearGenotype& child, ParentChildScore& out) const {
  const int numRatios = NUM_PAIRWISE - 1;
  BatchedLogSums<numRatios> sums(batch);
  int sites = 0;
  const float* parentEntries = parent.data();
  const float* childEntries = child.data();
  for (int j = 0; j < numSites; ++j) {
    const float* a = parentEntries + 3 * static_cast<size_t>(j);
    const float* c = childEntries + 3 * static_cast<size_t>(j);
    // A missing locus has NaN in its first entry; such a site is skipped and never counted in
    // sites.
    if (std::isnan(a[0]) || std::isnan(c[0])) continue;
    double weight[9];
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 3; ++y) weight[x * 3 + y] = static_cast<double>(a[x]) * c[y];
    const double* siteLaws = &laws[LAW_VALUES * static_cast<size_t>(j)];
    double u[NUM_PAIRWISE];
    for (int r = 0; r < NUM_PAIRWISE; ++r) {
      double sum = 0.0;
      for (int k = 0; k < 9; ++k) sum += weight[k] * siteLaws[r * 9 + k];
      u[r] = sum;
    }
    const double perUnrelated = 1.0 / u[PW_U];
    double ratios[numRatios];
    // Each relationship's likelihood over the unrelated one, one division shared by all three.
    for (int r = 0; r < numRatios; ++r) ratios[r] = u[r + 1] * perUnrelated;
    sums.add(ratios);
    ++sites;
  }
  double lod[numRatios];
  sums.finish(lod);
  out.lod[PW_U] = 0.0;
  for (int r = 0; r < numRatios; ++r) out.lod[r + 1] = lod[r];
  out.sites = sites;
  // With LOD_PO 12, LOD_FS 5 and LOD_2nd -3, key is 12 - 5 = 7; when every rival is negative, key
  // is LOD_PO itself.
  out.key = out.lod[PW_PO] - std::max({0.0, out.lod[PW_FS], out.lod[PW_SECOND]});
}
