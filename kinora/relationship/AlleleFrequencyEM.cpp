/*
 * Estimates each site's ALT frequency on its own by expectation-maximisation over the members'
 * genotype likelihoods, starting from a given frequency. Each step takes the members' expected ALT
 * copies under Hardy-Weinberg priors and divides by twice the member count. The estimate is
 * clamped away from 0 and 1.
 */
#include "kinora/relationship/AlleleFrequencyEM.h"

#include <algorithm>

namespace {

double clamp(double q, double low) {
  // A NaN fails the comparison and so becomes low.
  if (!(q >= low)) return low;  // also a NaN start
  return std::min(q, 1.0 - low);
}

}  // namespace

std::vector<double> AlleleFrequencyEM::estimate(const std::vector<LinearGenotype>& members,
                                                const std::vector<double>& start) {
  std::vector<double> freqs(start.size());
  for (size_t j = 0; j < start.size(); ++j) freqs[j] = estimateSite(members, static_cast<int>(j), start[j]);
  return freqs;
}

double AlleleFrequencyEM::estimateSite(const std::vector<LinearGenotype>& members, int site, double start) {
  int withData = 0;
  for (const LinearGenotype& member : members) withData += !member.isMissing(site);
  // With 10 members with data, low is 0.025.
  const double low = 1.0 / (4.0 * std::max(withData, 1));
  double q = clamp(start, low);
  // A site without data returns the start clamped with low 0.25. A start of 0.9 gives 0.75.
  if (withData == 0) return q;
  for (int iteration = 0; iteration < ITERATIONS; ++iteration) {
    const double pi[3] = {(1.0 - q) * (1.0 - q), 2.0 * q * (1.0 - q), q * q};
    double altCopies = 0.0;
    for (const LinearGenotype& member : members) {
      if (member.isMissing(site)) continue;
      const float* l = member.site(site);
      const double w0 = l[0] * pi[0], w1 = l[1] * pi[1], w2 = l[2] * pi[2];
      // Gives one member's expected number of ALT copies under the current frequency.
      altCopies += (w1 + 2.0 * w2) / ((w0 + w1) + w2);
    }
    q = clamp(altCopies / (2.0 * withData), low);
  }
  return q;
}
