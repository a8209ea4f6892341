#ifndef TOOLS_SIMULATIONSETTINGS_H
#define TOOLS_SIMULATIONSETTINGS_H

#include <string>

/**
 * Everything that shapes one simulated pedigree and its sequencing data.
 * The defaults are the ones simpedigree's usage text prints.
 */
struct SimulationSettings {
  int sites = 5000;
  int mothers = 50;
  int candidateMales = 50;
  int offspringPerMother = 1;
  double unsampledFatherFraction = 0.2;
  /// Share of the founder mothers left out of the sample; their offspring stay in it.
  double unsampledMotherFraction = 0.0;
  double meanDepth = 2.0;
  double errorRate = 0.01;
  double betaAlpha = 1.0;  ///< founder alternate-allele frequencies ~ Beta(alpha, beta)
  double betaBeta = 1.0;
  int chromosomes = 1;
  int meanGap = 1000;  ///< gaps between positions are uniform on 1 .. 2 * meanGap - 1
  unsigned long seed = 1;
  /// 2 adds offspring of the generation-1 daughters by founder and generation-1 males.
  int generations = 1;
  /// Transmission with crossovers along the positions (rate in cM per Mb) instead of independent sites.
  bool linked = false;
  double recombinationRate = 1.0;
};

#endif
