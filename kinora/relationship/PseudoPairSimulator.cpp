/*
 * Simulates one family per call for calibration. simulate() draws founders and offspring through
 * LinkedTransmission, observes the mother, the child and up to maxRelatives relatives, and reuses
 * out's storage across calls. Every observed individual takes the depths of one randomly chosen
 * donor, and each read locus gets its ALT reads by ReadObservation's chance and its likelihoods
 * from ReadObservation's entries.
 */
#include "kinora/relationship/PseudoPairSimulator.h"

#include <gsl/gsl_randist.h>

#include <algorithm>

PseudoPairSimulator::PseudoPairSimulator(const std::vector<double>& altFreqs, const LinkedTransmission& transmission,
                                         const ReadObservation& observation, const std::vector<const int*>& depthDonors)
    : altFreqs(altFreqs), transmission(transmission), observation(observation), depthDonors(depthDonors) {}

void PseudoPairSimulator::simulate(double proportionSampled, const RelativeCounts& study, int maxRelatives,
                                   PseudoPairGenerator& rng, PseudoPair& out) const {
  Haplotypes grandfather, grandmother, mother, fathersFather, fathersMother, father, child, individual;
  transmission.drawFounder(altFreqs, rng, grandfather);
  transmission.drawFounder(altFreqs, rng, grandmother);
  // The mother comes from two founders so that her father can later be planted as a true relative.
  transmission.drawOffspring(grandmother, grandfather, rng, mother);
  // The father descends from two founders only when one of them, or a
  // brother through them, is planted.
  const bool plantFathersFather = rng.uniform() < GRANDFATHER_CHANCE;
  const bool plantBrother = rng.uniform() < GRANDFATHER_CHANCE;
  // Both flags are drawn on every call; only when either is set does the father get parents, and
  // both later plants depend on those flags.
  if (plantFathersFather || plantBrother) {
    transmission.drawFounder(altFreqs, rng, fathersFather);
    transmission.drawFounder(altFreqs, rng, fathersMother);
    transmission.drawOffspring(fathersMother, fathersFather, rng, father);
  } else {
    // Here the father's parents stay unset, and neither flag can plant them.
    transmission.drawFounder(altFreqs, rng, father);
  }
  transmission.drawOffspring(mother, father, rng, child);
  observe(mother, rng, out.mother);
  observe(child, rng, out.child);

  // The relatives' storage is reused from one pseudo-pair to the next.
  size_t planted = 0;
  out.plantedSons = 0;
  auto plant = [&](const Haplotypes& relative) {
    // Storage grows only when more relatives are planted than ever before; observe() keeps an
    // existing genotype whose site count matches.
    if (planted == out.relatives.size()) {
      out.relatives.emplace_back();
      out.relativeKeys.emplace_back();
    }
    observe(relative, rng, out.relatives[planted], &out.relativeKeys[planted]);
    ++planted;
  };
  auto room = [&]() { return static_cast<int>(planted) < maxRelatives; };
  auto atLeastOneByChance = [&](int count, int most, double chance) {
    // Always draws a uniform: count 0 with chance 0.5 gives 1 half the time, and count 5 with most
    // 3 gives 3.
    return std::max(std::min(count, most), rng.uniform() < chance ? 1 : 0);
  };
  // The father is planted first, so relatives[0] is the father when present; with no room no
  // uniform is drawn.
  out.fatherPresent = room() && rng.uniform() < proportionSampled;
  if (out.fatherPresent) plant(father);
  for (int son = std::min(study.fathersRelatives, MAX_SONS); son > 0 && room(); --son) {
    // Sons by unrelated mates are half-sibs of the child.
    transmission.drawOffspringOfFounder(father, altFreqs, rng, individual);
    plant(individual);
    ++out.plantedSons;
  }
  for (int sib = atLeastOneByChance(study.fullSibs, MAX_FULL_SIBS, FULL_SIB_CHANCE); sib > 0 && room(); --sib) {
    transmission.drawOffspring(mother, father, rng, individual);
    plant(individual);
  }
  for (int offspring = atLeastOneByChance(study.offspring, MAX_OFFSPRING, OFFSPRING_CHANCE); offspring > 0 && room();
       --offspring) {
    // Children of the child by unrelated mates, grandchildren of the mother.
    transmission.drawOffspringOfFounder(child, altFreqs, rng, individual);
    plant(individual);
  }
  // The mother's father, drawn at the start.
  if (room() && rng.uniform() < GRANDFATHER_CHANCE) plant(grandfather);
  if (room() && plantFathersFather) plant(fathersFather);
  if (room() && plantBrother) {
    // A full brother of the father, drawn from the father's parents, uncle of the child.
    transmission.drawOffspring(fathersMother, fathersFather, rng, individual);
    plant(individual);
  }
  // Drops relatives left over from a larger earlier family.
  out.relatives.resize(planted);
  out.relativeKeys.resize(planted);
}

void PseudoPairSimulator::simulateUnrelated(PseudoPairGenerator& rng, LinearGenotype& out) const {
  const int numSites = static_cast<int>(altFreqs.size());
  out = LinearGenotype(numSites);
  const int* depths = randomDonor(rng);
  for (int j = 0; j < numSites; ++j) {
    // Alleles are drawn at every site, read or not, each ALT with the site's frequency.
    int altCopies = (rng.uniform() < altFreqs[j]) + (rng.uniform() < altFreqs[j]);
    if (depths[j] > 0) observeLocus(j, depths[j], altCopies, rng, out);
  }
}

void PseudoPairSimulator::observe(const Haplotypes& haplotypes, PseudoPairGenerator& rng, LinearGenotype& out,
                                  std::vector<uint8_t>* keys) const {
  const int numSites = static_cast<int>(altFreqs.size());
  // Every site is then either set or set missing, so values from an earlier individual never
  // remain.
  if (out.getNumSites() != numSites) out = LinearGenotype(numSites);
  if (keys != nullptr) keys->resize(numSites);
  const int* depths = randomDonor(rng);
  for (int j = 0; j < numSites; ++j) {
    int key = 0;
    if (depths[j] > 0)
      key = observeLocus(j, depths[j], haplotypes.first[j] + haplotypes.second[j], rng, out);
    else
      out.setMissing(j);
    if (keys != nullptr) (*keys)[j] = static_cast<uint8_t>(key);
  }
}

int PseudoPairSimulator::observeLocus(int site, int depth, int altCopies, PseudoPairGenerator& rng,
                                      LinearGenotype& out) const {
  const double altChance = observation.altReadProbability(altCopies);
  int altReads = 0;
  // Few reads are drawn one by one: cheaper than the binomial's set-up.
  if (depth <= FEW_READS)
    for (int read = 0; read < depth; ++read) altReads += rng.uniform() < altChance;
  else
    altReads = static_cast<int>(gsl_ran_binomial(rng.gsl(), altChance, depth));
  float entries[3];
  observation.linearEntries(depth, altReads, entries);
  out.set(site, entries[0], entries[1], entries[2]);
  return ReadObservation::valueKey(depth, altReads);
}

const int* PseudoPairSimulator::randomDonor(PseudoPairGenerator& rng) const {
  // gsl_rng_uniform_int picks an index uniformly in [0, size), so depthDonors must not be empty.
  return depthDonors[gsl_rng_uniform_int(rng.gsl(), depthDonors.size())];
}
