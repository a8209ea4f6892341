#ifndef TOOLS_PEDIGREESIMULATOR_H
#define TOOLS_PEDIGREESIMULATOR_H

#include <memory>
#include <string>
#include <vector>

#include <gsl/gsl_rng.h>

#include "tools/Pedigree.h"
#include "tools/ReadModel.h"
#include "tools/SimulatedSite.h"
#include "tools/SimulationSettings.h"

/**
 * Simulates a pedigree and, site by site, its genotypes and sequencing reads.
 * Everything is drawn from one MT19937 generator seeded with the settings'
 * seed, so equal settings give equal pedigrees and sites.
 */
class PedigreeSimulator {
public:
  /** Builds the pedigree and the site positions; throws on invalid settings. */
  explicit PedigreeSimulator(const SimulationSettings& settings);

  const Pedigree& getPedigree() const { return pedigree; }
  const std::vector<std::string>& getChromosomeNames() const { return chromosomeNames; }
  /** @return per chromosome, the last position plus the mean gap. */
  const std::vector<int>& getChromosomeLengths() const { return chromosomeLengths; }

  /**
   * Simulates the next site into site (its vectors are reused).
   * @return false, leaving site unchanged, once every site has been simulated.
   */
  bool nextSite(SimulatedSite& site);

private:
  static const SimulationSettings& validated(const SimulationSettings& settings);
  static gsl_rng* makeGenerator(unsigned long seed);
  void layOutSites();
  void drawGenotypes(SimulatedSite& site);
  int transmittedAllele(int genotype);
  void drawReads(SimulatedSite& site);

  SimulationSettings settings;
  std::unique_ptr<gsl_rng, void (*)(gsl_rng*)> rng;
  Pedigree pedigree;
  ReadModel readModel;
  std::vector<std::string> chromosomeNames;
  std::vector<int> chromosomeLengths;
  std::vector<int> siteChromosomes;
  std::vector<int> sitePositions;
  size_t nextIndex = 0;
};

#endif
