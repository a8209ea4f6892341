/*
 * Turns the pseudo-pairs' outcomes into the calls' thresholds and veto, then applies them to a
 * real pair in call. The outcome constructor feeds CalibrationThresholds (strict),
 * IsotonicProbability (p_father and relaxed), low quantiles of the fathers' deficits and mothers'
 * keys (veto and mother threshold), and SampledShareEstimate. Each derived value starts as NaN
 * from the default constructor and stays NaN when its input is empty; call treats a NaN threshold
 * as never met.
 */
#include "kinora/relationship/CalibrationSummary.h"

#include <algorithm>
#include <cmath>

#include "kinora/relationship/CalibrationThresholds.h"
#include "kinora/relationship/SampledShareEstimate.h"

namespace {

/** @return the q-quantile of values (the value at rank floor(q n) from the lowest); NaN when empty. */
double lowQuantile(std::vector<double> values, double q) {
  if (values.empty()) return std::nan("");
  std::sort(values.begin(), values.end());
  // Example: 250 values at q = 0.01 give rank floor(2.5) = 2, the third lowest. Fewer than 100
  // values give the lowest, and the min keeps q = 1 in range.
  size_t rank = std::min(values.size() - 1, static_cast<size_t>(std::floor(q * static_cast<double>(values.size()))));
  return values[rank];
}

/**
 * @return a low quantile of the true mothers' keys moved away from them by
 *         MOTHER_MARGIN: divided when positive, multiplied when not
 */
double awayFromTheMothers(double quantile) {
  const double margin = CalibrationSummary::MOTHER_MARGIN;
  // Both branches lower the value, and doubtfulMother flags keys below it: with margin 2, 0.4
  // becomes 0.2 and -3 becomes -6. A NaN quantile stays NaN, so no mother is doubtful.
  return quantile > 0.0 ? quantile / margin : quantile * margin;
}

}  // namespace

CalibrationSummary::CalibrationSummary()
    : strict(std::nan("")),
      relaxed(std::nan("")),
      veto(std::nan("")),
      motherThreshold(std::nan("")),
      meanPlantedSons(std::nan("")),
      sampledShare(std::nan("")) {}

CalibrationSummary::CalibrationSummary(const std::vector<PseudoPairOutcome>& outcomes, int candidateCount,
                                       const std::vector<double>& realStats, const VetoRule& vetoRule)
    : CalibrationSummary() {
  this->candidateCount = candidateCount;
  std::vector<CalibrationThresholds::Outcome> assignments;
  std::vector<double> stats, fatherDeficits, motherKeys;
  std::vector<bool> right, fatherPresent;
  double sons = 0.0;
  for (const PseudoPairOutcome& outcome : outcomes) {
    assignments.push_back(CalibrationThresholds::Outcome{outcome.stat, outcome.right});
    stats.push_back(outcome.stat);
    right.push_back(outcome.right);
    fatherPresent.push_back(outcome.fatherPresent);
    if (outcome.fatherPresent) fatherDeficits.push_back(outcome.fatherDeficit);
    sons += outcome.plantedSons;
    if (!std::isnan(outcome.motherKey)) motherKeys.push_back(outcome.motherKey);
  }
  if (!outcomes.empty()) meanPlantedSons = sons / static_cast<double>(outcomes.size());
  strict = CalibrationThresholds(assignments).threshold(STRICT_PRECISION);
  probability = IsotonicProbability(stats, right);
  double probable = probability.smallestPositiveReaching(stats, RELAXED_PROBABILITY);
  // When both exist, relaxed is never above strict; either one alone is used as it is, and both
  // NaN leave relaxed NaN.
  relaxed = std::isnan(strict) ? probable : std::isnan(probable) ? strict : std::min(strict, probable);
  // When no pseudo-pair had its true father among the candidates, the quantile, and so the veto,
  // is NaN.
  veto = vetoRule.margin * lowQuantile(fatherDeficits, VETO_QUANTILE);
  vetoEndsCall = vetoRule.endsCall;
  motherThreshold = awayFromTheMothers(lowQuantile(motherKeys, MOTHER_QUANTILE));
  sampledShare = SampledShareEstimate(stats, fatherPresent).estimate(realStats);
}

const char* CalibrationSummary::call(double stat, double deficit, double motherKey) const {
  // Comparisons with NaN are false, so a NaN veto or deficit never vetoes and a NaN threshold is
  // never reached.
  if (vetoEndsCall && deficit < veto) return "none";
  const bool vetoed = deficit < veto || doubtfulMother(motherKey);
  if (stat >= strict && !vetoed) return "strict";
  // When the veto does not end the call, a vetoed pair or a doubtful mother can still be called
  // relaxed.
  if (stat >= relaxed) return "relaxed";
  return "none";
}
