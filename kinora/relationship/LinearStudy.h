#ifndef KINORA_LINEARSTUDY_H
#define KINORA_LINEARSTUDY_H

#include <vector>

#include "kinora/run/RunContext.h"
#include "kinora/scoring/LinearGenotype.h"
#include "popfile/KinReader.h"

/**
 * What the relationship modes read off a population kept on the linear
 * scale: every member's loci as LinearGenotype, the sites' ALT frequencies
 * (the EM estimate from every member, started at the loci line's) and the
 * sites' positions.
 */
struct LinearStudy {
  std::vector<LinearGenotype> members;
  std::vector<double> altFreqs;
  std::vector<int> positions;

  /** @param context started up with the population on the linear scale; reader has loaded it */
  void load(RunContext& context, KinReader& reader);
};

#endif
