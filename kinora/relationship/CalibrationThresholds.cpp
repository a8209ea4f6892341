/*
 * Sorts the statistics high to low and records, at each distinct statistic, how many assignments
 * lie at or above it and how many of those were right. threshold scans these groups for the lowest
 * positive statistic that meets a precision.
 */
#include "kinora/relationship/CalibrationThresholds.h"

#include <algorithm>
#include <cmath>

CalibrationThresholds::CalibrationThresholds(const std::vector<Outcome>& outcomes) {
  std::vector<Outcome> sorted;
  for (const Outcome& outcome : outcomes)
    if (!std::isnan(outcome.stat)) sorted.push_back(outcome);
  std::sort(sorted.begin(), sorted.end(), [](const Outcome& x, const Outcome& y) { return x.stat > y.stat; });
  int count = 0, right = 0;
  for (size_t i = 0; i < sorted.size(); ++i) {
    ++count;
    right += sorted[i].right;
    // Equal statistics are counted together: the totals are recorded only at the last of a run of
    // ties.
    if (i + 1 < sorted.size() && sorted[i + 1].stat == sorted[i].stat) continue;
    values.push_back(sorted[i].stat);
    atOrAbove.push_back(count);
    rightAtOrAbove.push_back(right);
  }
  total = count;
}

double CalibrationThresholds::threshold(double precision) const {
  double found = std::nan("");
  for (size_t g = 0; g < values.size() && values[g] > 0.0; ++g)
    if (rightAtOrAbove[g] >= precision * atOrAbove[g]) found = values[g];
  return found;
}
