#ifndef KINORA_PSEUDOPAIRSIMULATOR_H
#define KINORA_PSEUDOPAIRSIMULATOR_H

#include <cstdint>
#include <vector>

#include "kinora/scoring/LinearGenotype.h"
#include "kinora/relationship/LinkedTransmission.h"
#include "kinora/relationship/ReadObservation.h"
#include "kinora/relationship/RelativeCounts.h"

/** A simulated mother-child pair and its related candidates. */
struct PseudoPair {
  LinearGenotype mother;
  LinearGenotype child;
  std::vector<LinearGenotype> relatives;  ///< the father (when present) first, then planted relatives
  /** Per relative, the ReadObservation::valueKey of each site's reads. */
  std::vector<std::vector<uint8_t>> relativeKeys;
  bool fatherPresent = false;
  int plantedSons = 0;  ///< sons of the father among the relatives
};

/**
 * Simulates families for the calibration: founders from the sites' ALT
 * frequencies, linked transmission, and each individual read with the
 * depths of a random real member.
 */
class PseudoPairSimulator {
public:
  /** Most relatives of each kind planted after a real pair's counts. */
  static constexpr int MAX_SONS = 8;
  static constexpr int MAX_FULL_SIBS = 3;
  static constexpr int MAX_OFFSPRING = 3;
  /** Chance of one full sib, and of one offspring of the child, when the real pair shows none. */
  static constexpr double FULL_SIB_CHANCE = 0.5;
  static constexpr double OFFSPRING_CHANCE = 0.5;
  /** Chance of each of the mother's father, the father's father and a full brother of the father. */
  static constexpr double GRANDFATHER_CHANCE = 0.25;

  /** Depths up to this are read one read at a time, deeper ones with one binomial draw. */
  static constexpr int FEW_READS = 8;

  /** Every argument is kept by reference; depthDonors holds one depth per site each. */
  PseudoPairSimulator(const std::vector<double>& altFreqs, const LinkedTransmission& transmission,
                      const ReadObservation& observation, const std::vector<const int*>& depthDonors);

  /**
   * Draws a family with the relatives that a real pair shows (study): the
   * father with chance proportionSampled, min(sons, MAX_SONS) sons of the
   * father by unrelated mates, min(full sibs, MAX_FULL_SIBS) full sibs (one
   * with chance FULL_SIB_CHANCE when that is 0), as many offspring of the
   * child in the same way, then the mother's father, the father's father and
   * a full brother of the father with GRANDFATHER_CHANCE each, as long as
   * fewer than maxRelatives are planted.
   */
  void simulate(double proportionSampled, const RelativeCounts& study, int maxRelatives, PseudoPairGenerator& rng,
                PseudoPair& out) const;

  /** An unrelated individual (independent sites), read with a random member's depths. */
  void simulateUnrelated(PseudoPairGenerator& rng, LinearGenotype& out) const;

  /**
   * An individual read with a random member's depths.
   * @param keys when given, receives each site's value key
   */
  void observe(const Haplotypes& haplotypes, PseudoPairGenerator& rng, LinearGenotype& out,
               std::vector<uint8_t>* keys = nullptr) const;

private:
  /** Reads of one locus with altCopies ALT alleles at depth >= 1; @return their value key. */
  int observeLocus(int site, int depth, int altCopies, PseudoPairGenerator& rng, LinearGenotype& out) const;
  const int* randomDonor(PseudoPairGenerator& rng) const;

  const std::vector<double>& altFreqs;
  const LinkedTransmission& transmission;
  const ReadObservation& observation;
  const std::vector<const int*>& depthDonors;
};

#endif
