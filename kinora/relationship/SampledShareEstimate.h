#ifndef KINORA_SAMPLEDSHAREESTIMATE_H
#define KINORA_SAMPLEDSHAREESTIMATE_H

#include <vector>

/**
 * Estimates the share of a study's children whose father is sampled: the
 * real statistics are taken as a mixture of those of the pseudo-pairs with
 * the father and of those without him, and the mixing proportion is fitted
 * by maximum likelihood (EM). The two laws are histograms over bins cut at
 * quantiles of the pseudo-pairs' statistics, each count given 1/2 more so
 * that no bin is impossible under either law. A diagnostic: it runs low
 * where the father's statistic is small next to its noise (1x depth).
 */
class SampledShareEstimate {
public:
  static constexpr int MAX_BINS = 20;
  static constexpr int EM_STEPS = 500;

  /** The pseudo-pairs' statistics and whether each had its father; NaN statistics are left out. */
  SampledShareEstimate(const std::vector<double>& stats, const std::vector<bool>& fatherPresent);

  /** @return the estimated share; NaN without bins or without a real statistic. */
  double estimate(const std::vector<double>& realStats) const;

private:
  int binOf(double stat) const;

  std::vector<double> edges;  ///< upper edge of every bin but the last, ascending
  std::vector<double> withFather;
  std::vector<double> withoutFather;
};

#endif
