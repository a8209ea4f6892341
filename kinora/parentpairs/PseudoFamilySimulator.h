#ifndef KINORA_PSEUDOFAMILYSIMULATOR_H
#define KINORA_PSEUDOFAMILYSIMULATOR_H

#include <string>
#include <vector>

#include "kinora/parentpairs/FamilyCounts.h"
#include "kinora/relationship/LinkedTransmission.h"
#include "kinora/relationship/PseudoPairGenerator.h"
#include "kinora/relationship/PseudoPairSimulator.h"
#include "kinora/scoring/LinearGenotype.h"

/** A simulated child and its related candidates. */
struct PseudoFamily {
  LinearGenotype child;
  /** The mother and the father when present (in that order), then the planted relatives. */
  std::vector<LinearGenotype> relatives;
  int parentsPresent = 0;  ///< how many of the first relatives are parents (0, 1 or 2)
  bool bothPresent = false;
  int planted = 0;  ///< relatives other than the parents
  /** Per relative: 'M' mother, 'F' father, 'H' half-sib, 'S' full sib, 'O' offspring of the child, 'G' grandparent. */
  std::string roles;
};

/**
 * Simulates a child with its parents and relatives for the calibration of
 * the parent-pair mode: four founder grandparents, the mother and the father,
 * the child; each parent is a candidate with chance sqrt(P), so that both
 * are with chance P (P the share of children whose two parents are sampled);
 * then as many relatives as a real child shows (FamilyCounts): half-sibs
 * through the father and the mother in turn, full sibs, offspring of the
 * child (of the last two one with chance one half when the real child shows
 * none), and each grandparent with chance one quarter. Linked transmission,
 * and reads with a real member's depths, as the father calibration's.
 */
class PseudoFamilySimulator {
public:
  static constexpr int MAX_HALF_SIBS = 8;
  static constexpr int MAX_FULL_SIBS = 3;
  static constexpr int MAX_OFFSPRING = 3;
  static constexpr double FULL_SIB_CHANCE = 0.5;
  static constexpr double OFFSPRING_CHANCE = 0.5;
  static constexpr double GRANDPARENT_CHANCE = 0.25;

  /** Every argument is kept by reference. */
  PseudoFamilySimulator(const std::vector<double>& altFreqs, const LinkedTransmission& transmission,
                        const PseudoPairSimulator& reads);

  /** @param maxRelatives most candidates planted, parents included */
  void simulate(double pairSampled, const FamilyCounts& study, int maxRelatives, PseudoPairGenerator& rng,
                PseudoFamily& out) const;

private:
  const std::vector<double>& altFreqs;
  const LinkedTransmission& transmission;
  const PseudoPairSimulator& reads;
};

#endif
