#ifndef KINORA_CALIBRATIONTHRESHOLDS_H
#define KINORA_CALIBRATIONTHRESHOLDS_H

#include <vector>

/**
 * The cumulative precision of simulated assignments: precision(T) is the
 * share of the assignments with statistic >= T that name the true father.
 * The strict threshold is read from it.
 */
class CalibrationThresholds {
public:
  struct Outcome {
    double stat;  ///< the pseudo-pair's statistic; NaN when it had no candidate
    bool right;   ///< its best candidate is the true father
  };

  /** Outcomes with a NaN statistic are left out. */
  explicit CalibrationThresholds(const std::vector<Outcome>& outcomes);

  int getNumAssignments() const { return total; }

  /**
   * @return the smallest statistic above 0 among the simulated ones at which
   *         precision(T) is at least precision; NaN when there is none
   */
  double threshold(double precision) const;

private:
  // Distinct statistics in descending order, with the assignments at or
  // above each and how many of those were right.
  std::vector<double> values;
  std::vector<int> atOrAbove;
  std::vector<int> rightAtOrAbove;
  int total = 0;
};

#endif
