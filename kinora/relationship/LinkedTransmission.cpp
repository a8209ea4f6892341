/*
 * Simulates the inheritance of biallelic sites along chromosomes. The constructor turns the gaps
 * between positions into switch probabilities and a running hazard sum, and decides once whether
 * switches are rare. Founders draw independent alleles, and each inherited haplotype is a gamete
 * that copies one parental haplotype and flips to the other at each switch.
 */
#include "kinora/relationship/LinkedTransmission.h"

#include <gsl/gsl_randist.h>

#include <algorithm>
#include <cmath>

namespace {

/** Gametes draw the places of their switches when fewer than one site in this many is expected to switch. */
const double RARE_SWITCH_SITES = 16.0;

}  // namespace

LinkedTransmission::LinkedTransmission(const std::vector<int>& positions, double rateCmPerMb) {
  switchProbability.resize(positions.size());
  for (size_t j = 0; j < positions.size(); ++j) {
    // A switch chance of 1/2 makes the site independent of the one before, which covers site 0 and
    // every chromosome start.
    if (j == 0 || positions[j] <= positions[j - 1]) {
      switchProbability[j] = 0.5;
      continue;
    }
    double morgans = static_cast<double>(positions[j]) - positions[j - 1];
    // Base pairs times cM/Mb times 1e-8 gives Morgans: 1,000,000 bp at 1 cM/Mb is 0.01 Morgans,
    // and Haldane gives 0.5 (1 - e^-0.02), about 0.0099.
    morgans *= rateCmPerMb * 1e-8;
    switchProbability[j] = 0.5 * (1.0 - std::exp(-2.0 * morgans));
  }
  summedHazard.resize(positions.size());
  double hazard = 0.0, expectedSwitches = 0.0;
  for (size_t j = 0; j < positions.size(); ++j) {
    // A site with p = 1/2 adds log 2, about 0.693, so a chromosome start lifts the sum sharply and
    // is likely to take a switch.
    hazard += -std::log1p(-switchProbability[j]);
    summedHazard[j] = hazard;
    expectedSwitches += switchProbability[j];
  }
  // With 1000 sites, switches count as rare when at most 62.5 are expected.
  rareSwitches = expectedSwitches * RARE_SWITCH_SITES <= static_cast<double>(positions.size());
}

void LinkedTransmission::drawFounder(const std::vector<double>& altFreqs, PseudoPairGenerator& rng,
                                     Haplotypes& out) const {
  const size_t n = switchProbability.size();
  out.first.resize(n);
  out.second.resize(n);
  for (size_t j = 0; j < n; ++j) {
    // One draw gives both alleles: below q it is uniform on [0, q), above
    // on [q, 1), and rescaled it is a fresh uniform for the second allele.
    const double q = altFreqs[j];
    const double u = rng.uniform();
    out.first[j] = u < q;
    // With q = 0.2 and u = 0.1 the first allele is ALT, and u / q = 0.5 is not below q, so the
    // second is REF.
    out.second[j] = (u < q ? u / q : (u - q) / (1.0 - q)) < q;
  }
}

void LinkedTransmission::drawOffspring(const Haplotypes& mother, const Haplotypes& father, PseudoPairGenerator& rng,
                                       Haplotypes& out) const {
  drawGamete(mother, rng, out.first);
  drawGamete(father, rng, out.second);
}

void LinkedTransmission::drawOffspringOfFounder(const Haplotypes& parent, const std::vector<double>& altFreqs,
                                                PseudoPairGenerator& rng, Haplotypes& out) const {
  drawGamete(parent, rng, out.first);
  const size_t n = switchProbability.size();
  out.second.resize(n);
  for (size_t j = 0; j < n; ++j) out.second[j] = rng.uniform() < altFreqs[j];
}

void LinkedTransmission::drawGamete(const Haplotypes& parent, PseudoPairGenerator& rng,
                                    std::vector<uint8_t>& out) const {
  const size_t n = switchProbability.size();
  out.resize(n);
  // Starting on the first haplotype loses nothing, because site 0 switches with chance 1/2.
  bool fromSecond = false;
  if (!rareSwitches) {
    for (size_t j = 0; j < n; ++j) {
      if (rng.uniform() < switchProbability[j]) fromSecond = !fromSecond;
      out[j] = fromSecond ? parent.second[j] : parent.first[j];
    }
    return;
  }
  size_t j = 0;
  double next = gsl_ran_exponential(rng.gsl(), 1.0);
  while (j < n) {
    // The first site whose summed hazard passes the draw switches.
    const size_t k = std::lower_bound(summedHazard.begin() + j, summedHazard.end(), next) - summedHazard.begin();
    const std::vector<uint8_t>& from = fromSecond ? parent.second : parent.first;
    std::copy(from.begin() + j, from.begin() + k, out.begin() + j);
    if (k == n) break;
    fromSecond = !fromSecond;
    out[k] = fromSecond ? parent.second[k] : parent.first[k];
    j = k + 1;
    // The next draw is added from site k's sum, so after each switch the spacing to the next one
    // starts afresh.
    next = summedHazard[k] + gsl_ran_exponential(rng.gsl(), 1.0);
  }
}
