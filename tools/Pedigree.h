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
  bool male = false;  ///< drawn for generation-1 offspring only when there is a second generation
};

/**
 * A one- or two-generation pedigree: founder mothers and founder males, and
 * the offspring of every mother with a father drawn uniformly among the
 * males. With two generations, each generation-1 daughter has offspring by
 * a male drawn among the founder males and the generation-1 sons, leaving
 * out her father and her brothers and half-brothers. A share of the males
 * that fathered offspring is left out of the sample, and optionally a share
 * of the founder mothers (their offspring stay sampled). Members are stored
 * founders first (mothers, then males), then offspring generation by
 * generation, so that every parent comes before its children.
 */
class Pedigree {
public:
  /** Draws the fathers and the unsampled fathers from rng. */
  Pedigree(const SimulationSettings& settings, gsl_rng* rng);

  const std::vector<PedigreeMember>& getMembers() const { return members; }
  int getFounderCount() const { return founderCount; }
  /** @return member indices of the sampled individuals, in VCF column order. */
  const std::vector<int>& getSampled() const { return sampled; }
  /** @return member indices of the offspring whose mother and who are both sampled, in member order. */
  std::vector<int> getSampledPairs() const;
  /** @return member indices of the sampled offspring, whether or not their mother is sampled, in member order. */
  std::vector<int> getSampledOffspring() const;

private:
  void addFounders(const SimulationSettings& settings);
  void addOffspring(const SimulationSettings& settings, gsl_rng* rng);
  void addSecondGeneration(const SimulationSettings& settings, gsl_rng* rng);
  bool mayMate(int female, int male) const;
  void leaveFathersUnsampled(double fraction, gsl_rng* rng);
  void leaveFounderMothersUnsampled(int mothers, double fraction, gsl_rng* rng);
  void leaveUnsampled(std::vector<int> candidates, double fraction, gsl_rng* rng);

  std::vector<PedigreeMember> members;
  std::vector<int> sampled;
  int founderCount = 0;
};

#endif
