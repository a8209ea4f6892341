#ifndef KINORA_PSEUDOPAIRSIMULATOR_H
#define KINORA_PSEUDOPAIRSIMULATOR_H

#include <vector>

#include <gsl/gsl_rng.h>

#include "kinora/scoring/LinearGenotype.h"
#include "kinora/relationship/LinkedTransmission.h"
#include "kinora/relationship/ReadObservation.h"

/** A simulated mother-child pair and its related candidates. */
struct PseudoPair {
  LinearGenotype mother;
  LinearGenotype child;
  std::vector<LinearGenotype> relatives;  ///< the father (when present) first, then planted relatives
  bool fatherPresent = false;
};

/**
 * Simulates families for the calibration: founders from the sites' ALT
 * frequencies, linked transmission, and each individual read with the
 * depths of a random real member.
 */
class PseudoPairSimulator {
public:
  /** Chance that each relative is planted among a pseudo-pair's candidates. */
  static constexpr double FULL_SIB_CHANCE = 0.5;
  static constexpr double OFFSPRING_CHANCE = 0.5;
  static constexpr double FATHERS_SON_CHANCE = 0.5;  ///< for each of FATHERS_SONS sons
  static constexpr int FATHERS_SONS = 2;
  static constexpr double MOTHERS_FATHER_CHANCE = 0.25;

  /** Every argument is kept by reference; depthDonors holds one depth per site each. */
  PseudoPairSimulator(const std::vector<double>& altFreqs, const LinkedTransmission& transmission,
                      const ReadObservation& observation, const std::vector<const int*>& depthDonors);

  /**
   * Draws a family; the father is among the candidates with chance
   * proportionSampled, then the full sib, the offspring of the child, the
   * father's sons and the mother's father each with its chance, as long as
   * fewer than maxRelatives are planted.
   */
  void simulate(double proportionSampled, int maxRelatives, gsl_rng* rng, PseudoPair& out) const;

  /** An unrelated individual (independent sites), read with a random member's depths. */
  void simulateUnrelated(gsl_rng* rng, LinearGenotype& out) const;

private:
  void observe(const Haplotypes& haplotypes, gsl_rng* rng, LinearGenotype& out) const;
  /** Reads of one locus with altCopies ALT alleles at depth >= 1. */
  void observeLocus(int site, int depth, int altCopies, gsl_rng* rng, LinearGenotype& out) const;
  const int* randomDonor(gsl_rng* rng) const;

  const std::vector<double>& altFreqs;
  const LinkedTransmission& transmission;
  const ReadObservation& observation;
  const std::vector<const int*>& depthDonors;
};

#endif
