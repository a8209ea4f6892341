/*
 * Builds a simulated pedigree in one pass of the constructor. It adds founders, then offspring
 * whose fathers are drawn uniformly, then an optional second generation. Next it marks a rounded
 * share of fathers and founder mothers unsampled, and finally collects the sampled indices.
 * Parents always get lower indices than their children, and the three getters walk the members
 * vector in that order.
 */
#include "tools/Pedigree.h"

#include <cmath>

#include <gsl/gsl_randist.h>

namespace {

/** "mother007" for number 7 of 100: zero-padded so that IDs sort in order. */
std::string numberedId(const char* prefix, int number, int count) {
  std::string digits = std::to_string(number);
  std::string width = std::to_string(count);
  // Pads to the digit count of count; for child 5 of 40 the result is "child05".
  return prefix + std::string(width.size() - digits.size(), '0') + digits;
}

}  // namespace

Pedigree::Pedigree(const SimulationSettings& settings, gsl_rng* rng) {
  addFounders(settings);
  addOffspring(settings, rng);
  // The second generation is added before any member is left unsampled, so generation-1 sons who
  // father grandchildren are among the fathers drawn from.
  if (settings.generations == 2) addSecondGeneration(settings, rng);
  // Fathers are drawn before mothers, and each draw consumes the shared generator, so changing
  // this order changes every later random value.
  leaveFathersUnsampled(settings.unsampledFatherFraction, rng);
  leaveFounderMothersUnsampled(settings.mothers, settings.unsampledMotherFraction, rng);
  // Sampled indices stay in member order, which becomes the VCF sample order.
  for (int i = 0; i < static_cast<int>(members.size()); ++i) {
    if (members[i].sampled) sampled.push_back(i);
  }
}

void Pedigree::addFounders(const SimulationSettings& settings) {
  for (int i = 1; i <= settings.mothers; ++i) {
    // Fields are id, mother, father, sampled, male; founder males are the only founders marked
    // male.
    members.push_back({numberedId("mother", i, settings.mothers), -1, -1, true, false});
  }
  for (int i = 1; i <= settings.candidateMales; ++i) {
    members.push_back({numberedId("male", i, settings.candidateMales), -1, -1, true, true});
  }
  founderCount = static_cast<int>(members.size());
}

void Pedigree::addOffspring(const SimulationSettings& settings, gsl_rng* rng) {
  const int offspringCount = settings.mothers * settings.offspringPerMother;
  int number = 0;
  for (int mother = 0; mother < settings.mothers; ++mother) {
    for (int k = 0; k < settings.offspringPerMother; ++k) {
      // Founder males occupy indices mothers .. founderCount-1; with 3 mothers and 2 males the
      // father is index 3 or 4.
      int father = settings.mothers + static_cast<int>(gsl_rng_uniform_int(rng, settings.candidateMales));
      members.push_back({numberedId("child", ++number, offspringCount), mother, father, true, false});
    }
  }
}

void Pedigree::addSecondGeneration(const SimulationSettings& settings, gsl_rng* rng) {
  const int firstChild = founderCount;
  const int lastChild = static_cast<int>(members.size());
  // Each generation-1 offspring's sex is drawn with chance 0.5.
  for (int i = firstChild; i < lastChild; ++i) members[i].male = gsl_rng_uniform(rng) < 0.5;
  std::vector<int> daughters;
  for (int i = firstChild; i < lastChild; ++i)
    if (!members[i].male) daughters.push_back(i);
  const int count = static_cast<int>(daughters.size()) * settings.offspringPerMother;
  int number = 0;
  for (int daughter : daughters) {
    std::vector<int> mates;
    // The range stops at lastChild, so grandchildren never become mates; non-founders qualify only
    // as sons.
    for (int male = settings.mothers; male < lastChild; ++male)
      if ((male < founderCount || members[male].male) && mayMate(daughter, male)) mates.push_back(male);
    // A daughter with no permitted mate gets no offspring, so fewer than count grandchildren may
    // exist; the numbering width still follows count.
    for (int k = 0; k < settings.offspringPerMother && !mates.empty(); ++k) {
      int father = mates[gsl_rng_uniform_int(rng, mates.size())];
      members.push_back({numberedId("grandchild", ++number, count), daughter, father, true, false});
    }
  }
}

bool Pedigree::mayMate(int female, int male) const {
  const PedigreeMember& her = members[female];
  // A father cannot mate with his daughter. A founder male, with mother -1, is otherwise allowed.
  // A generation-1 son is refused if he shares her mother (full or maternal half-brother) or her
  // father (paternal half-brother).
  if (her.father == male) return false;
  if (members[male].mother < 0) return true;
  return members[male].mother != her.mother && members[male].father != her.father;
}

std::vector<int> Pedigree::getSampledOffspring() const {
  std::vector<int> children;
  for (size_t i = founderCount; i < members.size(); ++i)
    if (members[i].sampled) children.push_back(static_cast<int>(i));
  return children;
}

std::vector<int> Pedigree::getSampledPairs() const {
  std::vector<int> children;
  for (size_t i = founderCount; i < members.size(); ++i)
    if (members[i].sampled && members[members[i].mother].sampled) children.push_back(static_cast<int>(i));
  return children;
}

void Pedigree::leaveFathersUnsampled(double fraction, gsl_rng* rng) {
  // Fathers are founders, or with two generations also generation-1 sons.
  const int parentCount = static_cast<int>(members.size());
  std::vector<bool> isFather(parentCount, false);
  // Offspring are the only members with a father index, and that index always points to an earlier
  // member, so the vector is large enough.
  for (size_t j = founderCount; j < members.size(); ++j) isFather[members[j].father] = true;
  std::vector<int> fathers;
  for (int i = 0; i < parentCount; ++i) {
    if (isFather[i]) fathers.push_back(i);
  }
  leaveUnsampled(fathers, fraction, rng);
}

void Pedigree::leaveFounderMothersUnsampled(int mothers, double fraction, gsl_rng* rng) {
  // Founder mothers come first among the members.
  std::vector<int> founderMothers(mothers);
  for (int i = 0; i < mothers; ++i) founderMothers[i] = i;
  leaveUnsampled(founderMothers, fraction, rng);
}

/** Leaves the rounded share of candidates out of the sample; draws nothing when that share is none. */
void Pedigree::leaveUnsampled(std::vector<int> candidates, double fraction, gsl_rng* rng) {
  // The count is rounded to the nearest integer: a fraction of 0.25 of 6 fathers gives 1.5,
  // rounded to 2. Shuffling and then taking the first count picks them uniformly.
  const size_t unsampledCount = static_cast<size_t>(std::llround(fraction * static_cast<double>(candidates.size())));
  if (candidates.empty() || unsampledCount == 0) return;
  gsl_ran_shuffle(rng, candidates.data(), candidates.size(), sizeof(int));
  for (size_t i = 0; i < unsampledCount; ++i) members[candidates[i]].sampled = false;
}
