/*
 * Sums a candidate's per-window log of PO over HSp ratios and keeps only the negative windows.
 * Ratios are multiplied and logged once per batch or window change, which keeps logarithm calls
 * few.
 */
#include "kinora/relationship/WindowDeficit.h"

#include <algorithm>
#include <cmath>
#include <vector>

double WindowDeficit::of(const RelationshipScorer& pairScorer, const LinearGenotype& candidate,
                         const SiteWindows& windows) {
  std::vector<double> sums(windows.count(), 0.0);
  // A ratio of two of the scorer's ratios spans twice their range: half
  // their batch of sites is multiplied before one logarithm.
  const int batch = std::max(1, pairScorer.getLogBatch() / 2);
  const int numSites = pairScorer.getNumSites();
  const float* entries = candidate.data();
  double product = 1.0;
  int batched = 0, window = 0;
  for (int j = 0; j < numSites; ++j) {
    const float* f = entries + 3 * static_cast<size_t>(j);
    // Sites where the candidate's first entry is NaN, or that the scorer marks uninformative, add
    // nothing.
    if (std::isnan(f[0]) || !pairScorer.isInformative(j)) continue;
    // A new window or a full batch flushes the product's log into the current window first. The
    // first flush can add log(1) = 0 to window 0, which changes nothing.
    if (windows.windowOf(j) != window || batched == batch) {
      sums[window] += std::log(product);
      product = 1.0;
      batched = 0;
      window = windows.windowOf(j);
    }
    double ratios[NUM_RELATIONSHIPS - 1];
    RelationshipModel::candidateRatios(pairScorer.siteVectors(j), f, ratios);
    product *= ratios[REL_PO - 1] / ratios[REL_HSP - 1];
    ++batched;
  }
  // The last open product is flushed here; with zero windows there is nothing to add to.
  if (!sums.empty()) sums[window] += std::log(product);
  double deficit = 0.0;
  for (double sum : sums)
    if (sum < 0.0) deficit += sum;
  return deficit;
}
