/*
 * Builds one simulated family per call into a reusable PseudoFamily. Four founders, the two
 * parents and the child are drawn, and the child's reads are observed. Relatives are then planted
 * in a fixed order: mother, father, half-sibs, full sibs, offspring and grandparents. Each is
 * planted only while fewer than maxRelatives are planted. out.relatives grows only when needed and
 * is trimmed at the end, so earlier entries are reused across calls.
 */
#include "kinora/parentpairs/PseudoFamilySimulator.h"

#include <algorithm>
#include <cmath>

PseudoFamilySimulator::PseudoFamilySimulator(const std::vector<double>& altFreqs,
                                             const LinkedTransmission& transmission, const PseudoPairSimulator& reads)
    : altFreqs(altFreqs), transmission(transmission), reads(reads) {}

void PseudoFamilySimulator::simulate(double pairSampled, const FamilyCounts& study, int maxRelatives,
                                     PseudoPairGenerator& rng, PseudoFamily& out) const {
  Haplotypes grandparents[4], mother, father, child, individual;
  for (Haplotypes& grandparent : grandparents) transmission.drawFounder(altFreqs, rng, grandparent);
  transmission.drawOffspring(grandparents[0], grandparents[1], rng, mother);
  transmission.drawOffspring(grandparents[2], grandparents[3], rng, father);
  transmission.drawOffspring(mother, father, rng, child);
  reads.observe(child, rng, out.child);

  size_t planted = 0;
  out.roles.clear();
  auto plant = [&](const Haplotypes& relative, char role) {
    // Existing entries are overwritten, and a new one is added only past the current size.
    if (planted == out.relatives.size()) out.relatives.emplace_back();
    reads.observe(relative, rng, out.relatives[planted], nullptr);
    out.roles += role;
    ++planted;
  };
  auto room = [&]() { return static_cast<int>(planted) < maxRelatives; };
  // Caps count at most, but gives at least 1 with probability chance. Count 0 yields 0 or 1, and
  // count 5 with most 3 yields 3. The uniform is drawn even when count is already at least 1.
  auto atLeastOneByChance = [&](int count, int most, double chance) {
    return std::max(std::min(count, most), rng.uniform() < chance ? 1 : 0);
  };
  // Each parent is present independently with sqrt(P), so both are present with P. For example,
  // 0.64 gives 0.8 each.
  const double parentSampled = std::sqrt(pairSampled);
  const bool motherPresent = rng.uniform() < parentSampled;
  const bool fatherPresent = rng.uniform() < parentSampled;
  if (motherPresent && room()) plant(mother, 'M');
  if (fatherPresent && room()) plant(father, 'F');
  // Only parents actually planted are counted. With maxRelatives 1, the father is left out, so
  // bothPresent is false even when both were drawn present.
  out.parentsPresent = static_cast<int>(planted);
  out.bothPresent = planted == 2;
  for (int sib = 0; sib < std::min(study.secondDegree, MAX_HALF_SIBS) && room(); ++sib) {
    // Half-sibs alternate parents: even-numbered ones come through the father, odd-numbered ones
    // through the mother.
    transmission.drawOffspringOfFounder(sib % 2 == 0 ? father : mother, altFreqs, rng, individual);
    plant(individual, 'H');
  }
  for (int sib = atLeastOneByChance(study.fullSibs, MAX_FULL_SIBS, FULL_SIB_CHANCE); sib > 0 && room(); --sib) {
    transmission.drawOffspring(mother, father, rng, individual);
    plant(individual, 'S');
  }
  for (int offspring = atLeastOneByChance(study.offspring, MAX_OFFSPRING, OFFSPRING_CHANCE); offspring > 0 && room();
       --offspring) {
    transmission.drawOffspringOfFounder(child, altFreqs, rng, individual);
    plant(individual, 'O');
  }
  for (const Haplotypes& grandparent : grandparents)
    if (rng.uniform() < GRANDPARENT_CHANCE && room()) plant(grandparent, 'G');
  out.relatives.resize(planted);
  out.planted = static_cast<int>(planted) - out.parentsPresent;
}
