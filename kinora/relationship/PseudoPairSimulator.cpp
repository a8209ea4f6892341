#include "kinora/relationship/PseudoPairSimulator.h"

#include <gsl/gsl_randist.h>

PseudoPairSimulator::PseudoPairSimulator(const std::vector<double>& altFreqs, const LinkedTransmission& transmission,
                                         const ReadObservation& observation, const std::vector<const int*>& depthDonors)
    : altFreqs(altFreqs), transmission(transmission), observation(observation), depthDonors(depthDonors) {}

void PseudoPairSimulator::simulate(double proportionSampled, int maxRelatives, gsl_rng* rng, PseudoPair& out) const {
  Haplotypes grandfather, grandmother, mother, father, child, mate, individual;
  transmission.drawFounder(altFreqs, rng, grandfather);
  transmission.drawFounder(altFreqs, rng, grandmother);
  transmission.drawOffspring(grandmother, grandfather, rng, mother);
  transmission.drawFounder(altFreqs, rng, father);
  transmission.drawOffspring(mother, father, rng, child);
  observe(mother, rng, out.mother);
  observe(child, rng, out.child);

  out.relatives.clear();
  auto plant = [&](const Haplotypes& relative) {
    out.relatives.emplace_back();
    observe(relative, rng, out.relatives.back());
  };
  auto room = [&]() { return static_cast<int>(out.relatives.size()) < maxRelatives; };
  out.fatherPresent = room() && gsl_rng_uniform(rng) < proportionSampled;
  if (out.fatherPresent) plant(father);
  if (room() && gsl_rng_uniform(rng) < FULL_SIB_CHANCE) {
    transmission.drawOffspring(mother, father, rng, individual);
    plant(individual);
  }
  if (room() && gsl_rng_uniform(rng) < OFFSPRING_CHANCE) {
    transmission.drawFounder(altFreqs, rng, mate);
    transmission.drawOffspring(child, mate, rng, individual);
    plant(individual);
  }
  // A father usually has more than one other offspring among the candidates.
  for (int son = 0; son < FATHERS_SONS; ++son) {
    if (!room() || !(gsl_rng_uniform(rng) < FATHERS_SON_CHANCE)) continue;
    transmission.drawFounder(altFreqs, rng, mate);
    transmission.drawOffspring(mate, father, rng, individual);
    plant(individual);
  }
  if (room() && gsl_rng_uniform(rng) < MOTHERS_FATHER_CHANCE) plant(grandfather);
}

void PseudoPairSimulator::simulateUnrelated(gsl_rng* rng, LinearGenotype& out) const {
  const int numSites = static_cast<int>(altFreqs.size());
  out = LinearGenotype(numSites);
  const int* depths = randomDonor(rng);
  for (int j = 0; j < numSites; ++j) {
    int altCopies = (gsl_rng_uniform(rng) < altFreqs[j]) + (gsl_rng_uniform(rng) < altFreqs[j]);
    if (depths[j] > 0) observeLocus(j, depths[j], altCopies, rng, out);
  }
}

void PseudoPairSimulator::observe(const Haplotypes& haplotypes, gsl_rng* rng, LinearGenotype& out) const {
  const int numSites = static_cast<int>(altFreqs.size());
  out = LinearGenotype(numSites);
  const int* depths = randomDonor(rng);
  for (int j = 0; j < numSites; ++j)
    if (depths[j] > 0) observeLocus(j, depths[j], haplotypes.first[j] + haplotypes.second[j], rng, out);
}

void PseudoPairSimulator::observeLocus(int site, int depth, int altCopies, gsl_rng* rng, LinearGenotype& out) const {
  int altReads = static_cast<int>(gsl_ran_binomial(rng, observation.altReadProbability(altCopies), depth));
  float entries[3];
  observation.linearEntries(depth, altReads, entries);
  out.set(site, entries[0], entries[1], entries[2]);
}

const int* PseudoPairSimulator::randomDonor(gsl_rng* rng) const {
  return depthDonors[gsl_rng_uniform_int(rng, depthDonors.size())];
}
