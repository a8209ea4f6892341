#include "kinora/relationship/LinkedTransmission.h"

#include <cmath>

LinkedTransmission::LinkedTransmission(const std::vector<int>& positions, double rateCmPerMb) {
  switchProbability.resize(positions.size());
  for (size_t j = 0; j < positions.size(); ++j) {
    if (j == 0 || positions[j] <= positions[j - 1]) {
      switchProbability[j] = 0.5;
      continue;
    }
    double morgans = static_cast<double>(positions[j]) - positions[j - 1];
    morgans *= rateCmPerMb * 1e-8;
    switchProbability[j] = 0.5 * (1.0 - std::exp(-2.0 * morgans));
  }
}

void LinkedTransmission::drawFounder(const std::vector<double>& altFreqs, gsl_rng* rng, Haplotypes& out) const {
  const size_t n = switchProbability.size();
  out.first.resize(n);
  out.second.resize(n);
  for (size_t j = 0; j < n; ++j) {
    out.first[j] = gsl_rng_uniform(rng) < altFreqs[j];
    out.second[j] = gsl_rng_uniform(rng) < altFreqs[j];
  }
}

void LinkedTransmission::drawOffspring(const Haplotypes& mother, const Haplotypes& father, gsl_rng* rng,
                                       Haplotypes& out) const {
  drawGamete(mother, rng, out.first);
  drawGamete(father, rng, out.second);
}

void LinkedTransmission::drawGamete(const Haplotypes& parent, gsl_rng* rng, std::vector<uint8_t>& out) const {
  const size_t n = switchProbability.size();
  out.resize(n);
  bool fromSecond = false;
  for (size_t j = 0; j < n; ++j) {
    if (gsl_rng_uniform(rng) < switchProbability[j]) fromSecond = !fromSecond;
    out[j] = fromSecond ? parent.second[j] : parent.first[j];
  }
}
