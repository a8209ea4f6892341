/*
 * Builds two smoothed histograms of the pseudo-pairs' statistics on shared quantile bins, one for
 * pairs with the father and one for pairs without him, then fits by EM the share of real
 * statistics drawn from the with-father law.
 */
#include "kinora/relationship/SampledShareEstimate.h"

#include <algorithm>
#include <cmath>

SampledShareEstimate::SampledShareEstimate(const std::vector<double>& stats, const std::vector<bool>& fatherPresent) {
  std::vector<double> sorted;
  for (double stat : stats)
    if (!std::isnan(stat)) sorted.push_back(stat);
  if (sorted.empty()) return;
  std::sort(sorted.begin(), sorted.end());
  for (int b = 1; b < MAX_BINS; ++b) {
    // Edges fall at every fifth percentile, e.g. sorted[5], sorted[10], ... of 100 statistics;
    // repeated edges and edges equal to the maximum are dropped, so edges stay strictly ascending
    // and the last bin is never empty.
    double edge = sorted[sorted.size() * b / MAX_BINS];
    if (edge < sorted.back() && (edges.empty() || edge > edges.back())) edges.push_back(edge);
  }
  withFather.assign(edges.size() + 1, 0.5);
  withoutFather.assign(edges.size() + 1, 0.5);
  for (size_t i = 0; i < stats.size(); ++i) {
    if (std::isnan(stats[i])) continue;
    (fatherPresent[i] ? withFather : withoutFather)[binOf(stats[i])] += 1.0;
  }
}

int SampledShareEstimate::binOf(double stat) const {
  // A bin holds the statistics up to its upper edge, inclusive.
  return static_cast<int>(std::lower_bound(edges.begin(), edges.end(), stat) - edges.begin());
}

double SampledShareEstimate::estimate(const std::vector<double>& realStats) const {
  if (withFather.empty()) return std::nan("");
  double totalWith = 0.0, totalWithout = 0.0;
  for (size_t b = 0; b < withFather.size(); ++b) totalWith += withFather[b], totalWithout += withoutFather[b];
  std::vector<double> with, without;
  for (double stat : realStats) {
    if (std::isnan(stat)) continue;
    int b = binOf(stat);
    with.push_back(withFather[b] / totalWith);
    without.push_back(withoutFather[b] / totalWithout);
  }
  if (with.empty()) return std::nan("");
  double share = 0.5;
  for (int step = 0; step < EM_STEPS; ++step) {
    double sum = 0.0;
    // Each step sets the share to the mean posterior probability that a real statistic came from
    // the with-father law; the number of steps is fixed, with no convergence test.
    for (size_t i = 0; i < with.size(); ++i) sum += share * with[i] / (share * with[i] + (1.0 - share) * without[i]);
    share = sum / static_cast<double>(with.size());
  }
  return share;
}
