#ifndef TOOLS_PEDIGREE_H
#define TOOLS_PEDIGREE_H

#include <string>
#include <vector>

#include <gsl/gsl_rng.h>

#include "tools/SimulationSettings.h"

/** One individual of a simulated pedigree; founders have no parents (-1). */
struct PedigreeMember {
  std::string id;
  int mother = -1;
  int father = -1;
  bool sampled = true;
};

/**
 * A one-generation pedigree: founder mothers and founder males, and the
 * offspring of every mother with a father drawn uniformly among the males.
 * A share of the males that fathered offspring is left out of the sample.
 * Members are stored founders first (mothers, then males), then offspring,
 * so that every parent comes before its children.
 */
class Pedigree {
public:
  /** Draws the fathers and the unsampled fathers from rng. */
  Pedigree(const SimulationSettings& settings, gsl_rng* rng);

  const std::vector<PedigreeMember>& getMembers() const { return members; }
  int getFounderCount() const { return founderCount; }
  /** @return member indices of the sampled individuals, in VCF column order. */
  const std::vector<int>& getSampled() const { return sampled; }

private:
  void addFounders(const SimulationSettings& settings);
  void addOffspring(const SimulationSettings& settings, gsl_rng* rng);
  void leaveFathersUnsampled(double fraction, gsl_rng* rng);

  std::vector<PedigreeMember> members;
  std::vector<int> sampled;
  int founderCount = 0;
};

#endif
