#include "tools/Pedigree.h"

#include <cmath>

#include <gsl/gsl_randist.h>

namespace {

/** "mother007" for number 7 of 100: zero-padded so that IDs sort in order. */
std::string numberedId(const char* prefix, int number, int count) {
  std::string digits = std::to_string(number);
  std::string width = std::to_string(count);
  return prefix + std::string(width.size() - digits.size(), '0') + digits;
}

}  // namespace

Pedigree::Pedigree(const SimulationSettings& settings, gsl_rng* rng) {
  addFounders(settings);
  addOffspring(settings, rng);
  leaveFathersUnsampled(settings.unsampledFatherFraction, rng);
  for (int i = 0; i < static_cast<int>(members.size()); ++i) {
    if (members[i].sampled) sampled.push_back(i);
  }
}

void Pedigree::addFounders(const SimulationSettings& settings) {
  for (int i = 1; i <= settings.mothers; ++i) {
    members.push_back({numberedId("mother", i, settings.mothers), -1, -1, true});
  }
  for (int i = 1; i <= settings.candidateMales; ++i) {
    members.push_back({numberedId("male", i, settings.candidateMales), -1, -1, true});
  }
  founderCount = static_cast<int>(members.size());
}

void Pedigree::addOffspring(const SimulationSettings& settings, gsl_rng* rng) {
  const int offspringCount = settings.mothers * settings.offspringPerMother;
  int number = 0;
  for (int mother = 0; mother < settings.mothers; ++mother) {
    for (int k = 0; k < settings.offspringPerMother; ++k) {
      int father = settings.mothers +
                   static_cast<int>(gsl_rng_uniform_int(rng, settings.candidateMales));
      members.push_back({numberedId("child", ++number, offspringCount), mother, father, true});
    }
  }
}

void Pedigree::leaveFathersUnsampled(double fraction, gsl_rng* rng) {
  std::vector<bool> isFather(founderCount, false);
  for (size_t j = founderCount; j < members.size(); ++j) isFather[members[j].father] = true;
  std::vector<int> fathers;
  for (int i = 0; i < founderCount; ++i) {
    if (isFather[i]) fathers.push_back(i);
  }
  const size_t unsampledCount =
      static_cast<size_t>(std::llround(fraction * static_cast<double>(fathers.size())));
  if (fathers.empty() || unsampledCount == 0) return;
  gsl_ran_shuffle(rng, fathers.data(), fathers.size(), sizeof(int));
  for (size_t i = 0; i < unsampledCount; ++i) members[fathers[i]].sampled = false;
}
