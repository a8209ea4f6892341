/*
 * Sums, per window of sites, the log of the PO ratio over the HSP ratio at the informative sites
 * where the candidate has data. It then returns the total of the negative window sums only, so
 * windows that favour HSP lower the result, which is never above 0.
 */
#include "kinora/WindowDeficit.h"

#include <cmath>
#include <vector>

double WindowDeficit::of(const RelationshipScorer& pairScorer, const LinearGenotype& candidate,
                         const SiteWindows& windows) {
  std::vector<double> sums(windows.count(), 0.0);
  const int numSites = pairScorer.getNumSites();
  const float* entries = candidate.data();
  for (int j = 0; j < numSites; ++j) {
    const float* f = entries + 3 * static_cast<size_t>(j);
    if (std::isnan(f[0]) || !pairScorer.isInformative(j)) continue;
    double ratios[NUM_RELATIONSHIPS - 1];
    RelationshipModel::candidateRatios(pairScorer.siteVectors(j), f, ratios);
    sums[windows.windowOf(j)] += std::log(ratios[REL_PO - 1] / ratios[REL_HSP - 1]);
  }
  double deficit = 0.0;
  for (double sum : sums)
    if (sum < 0.0) deficit += sum;
  return deficit;
}
