#ifndef KINORA_LINKEDTRANSMISSION_H
#define KINORA_LINKEDTRANSMISSION_H

#include <cstdint>
#include <vector>

#include "kinora/relationship/PseudoPairGenerator.h"

/** The two haplotypes of a simulated individual: ALT (1) or REF (0) per site. */
struct Haplotypes {
  std::vector<uint8_t> first;
  std::vector<uint8_t> second;
};

/**
 * Transmission along the sites with crossovers: between neighbouring sites
 * a gamete switches haplotype with the Haldane probability of their
 * distance at the recombination rate. A position not greater than the one
 * before starts a new chromosome (switch probability 1/2). Where switches
 * are rare, a gamete draws the place of its next switch instead of a chance
 * per site: with hazard h = -log(1 - p) per site, the next switch is the
 * first site at which the summed hazard passes an exponential draw, which
 * switches at each site with its probability, independently.
 */
class LinkedTransmission {
public:
  /** @param rateCmPerMb centimorgans per million base pairs, >= 0. */
  LinkedTransmission(const std::vector<int>& positions, double rateCmPerMb);

  int getNumSites() const { return static_cast<int>(switchProbability.size()); }
  double getSwitchProbability(int site) const { return switchProbability[site]; }
  /** @return whether gametes draw the places of their switches (expected switches under a sixteenth of the sites). */
  bool drawsSwitchPlaces() const { return rareSwitches; }

  /** Founder haplotypes: every allele ALT with the site's frequency. */
  void drawFounder(const std::vector<double>& altFreqs, PseudoPairGenerator& rng, Haplotypes& out) const;
  /** out = one gamete of mother and one of father. */
  void drawOffspring(const Haplotypes& mother, const Haplotypes& father, PseudoPairGenerator& rng,
                     Haplotypes& out) const;
  /**
   * out = one gamete of parent and one of an unrelated founder. A founder's
   * gamete holds an independent allele per site, whatever its crossovers,
   * so it is drawn without drawing the founder.
   */
  void drawOffspringOfFounder(const Haplotypes& parent, const std::vector<double>& altFreqs, PseudoPairGenerator& rng,
                              Haplotypes& out) const;

private:
  void drawGamete(const Haplotypes& parent, PseudoPairGenerator& rng, std::vector<uint8_t>& out) const;

  std::vector<double> switchProbability;  // before each site; 1/2 at site 0
  std::vector<double> summedHazard;       // of sites 0 .. j
  bool rareSwitches;                      // whether a gamete draws the places of its switches
};

#endif
