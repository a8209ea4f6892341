#ifndef TOOLS_PEDIGREESIMULATOR_H
#define TOOLS_PEDIGREESIMULATOR_H

#include <memory>
#include <string>
#include <vector>

#include <gsl/gsl_rng.h>

#include "tools/Pedigree.h"
#include "readmodel/ReadModel.h"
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
  /** With linked sites: moves every gamete's source haplotype on to the next site. */
  void advanceGametes(size_t siteIndex);
  /** ALT copies of member i from the founders' haplotypes and the gametes' sources. */
  int linkedAltCopies(size_t i, double p);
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
  // Linked sites: per member, the alleles from its mother and its father at
  // the current site and, for offspring, which parental haplotype each of
  // its two gametes copies there.
  std::vector<unsigned char> maternalAllele;
  std::vector<unsigned char> paternalAllele;
  std::vector<unsigned char> maternalSource;
  std::vector<unsigned char> paternalSource;
};

#endif
