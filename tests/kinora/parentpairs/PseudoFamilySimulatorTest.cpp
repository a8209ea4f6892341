// The pseudo-children of the parent-pair calibration: how many relatives of
// each kind are planted, and how often both parents are candidates.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kinora/parentpairs/PseudoFamilySimulator.h"

namespace {

// Sixty sites at allele frequency 0.3, each at depth 1. The constructor relies on the order of
// declaration, because positions, transmission and donors must exist before reads and families are
// built from them. donors holds depths' buffer, so depths must not be resized.
struct Simulation {
  std::vector<double> altFreqs = std::vector<double>(60, 0.3);
  std::vector<int> positions;
  std::vector<int> depths = std::vector<int>(60, 1);
  std::vector<const int*> donors{depths.data()};
  LinkedTransmission transmission;
  ReadObservation observation{0.01, 0.01f};
  PseudoPairSimulator reads;
  PseudoFamilySimulator families;

  Simulation()
      : positions(makePositions()),
        transmission(positions, 1.0),
        reads(altFreqs, transmission, observation, donors),
        families(altFreqs, transmission, reads) {}

  // Sites lie 100,000 apart, from 1000 up to 5,901,000.
  static std::vector<int> makePositions() {
    std::vector<int> positions;
    for (int j = 0; j < 60; ++j) positions.push_back(1000 + 100000 * j);
    return positions;
  }
};

int count(const std::string& roles, char role) {
  return static_cast<int>(std::count(roles.begin(), roles.end(), role));
}

TEST(PseudoFamilySimulatorTest, PlantsTheRelativesARealChildShowsWithinTheLimits) {
  // (second degree, full sibs, offspring, most relatives): counts above the limits, none, and little room.
  const struct {
    FamilyCounts study;
    int maxRelatives;
  } cases[] = {{{12, 5, 4}, 100}, {{0, 0, 0}, 100}, {{3, 2, 1}, 2}};
  Simulation simulation;
  // One generator and one family object serve every case and draw, because simulate fills the
  // family in place.
  PseudoPairGenerator rng(7);
  PseudoFamily family;
  for (const auto& c : cases) {
    for (int draw = 0; draw < 50; ++draw) {
      simulation.families.simulate(0.64, c.study, c.maxRelatives, rng, family);
      const std::string& roles = family.roles;
      ASSERT_EQ(roles.size(), family.relatives.size());
      ASSERT_LE(static_cast<int>(roles.size()), c.maxRelatives);
      EXPECT_EQ(family.parentsPresent, count(roles, 'M') + count(roles, 'F'));
      EXPECT_EQ(family.bothPresent, family.parentsPresent == 2);
      EXPECT_EQ(family.planted, static_cast<int>(roles.size()) - family.parentsPresent);
      // Parents first, then half-sibs, full sibs, offspring and grandparents.
      EXPECT_TRUE(std::is_sorted(roles.begin(), roles.end(), [](char x, char y) {
        // Roles are ranked by their place in "MFHSOG". A letter outside it would get npos and sort
        // last.
        return std::string("MFHSOG").find(x) < std::string("MFHSOG").find(y);
      })) << roles;
      // The limits hold only without a tight cap; with a maximum of 2, the cap can cut the
      // relatives short.
      if (c.maxRelatives < 100) continue;
      // Half-sibs are planted exactly up to the limit; the case {12, 5, 4}, for example, gives
      // min(12, MAX_HALF_SIBS).
      EXPECT_EQ(count(roles, 'H'), std::min(c.study.secondDegree, PseudoFamilySimulator::MAX_HALF_SIBS));
      EXPECT_GE(count(roles, 'S'), std::min(c.study.fullSibs, PseudoFamilySimulator::MAX_FULL_SIBS));
      // When the study has no full sibs, one may still be planted, so the upper bound is at least
      // 1.
      EXPECT_LE(count(roles, 'S'), std::max(1, std::min(c.study.fullSibs, PseudoFamilySimulator::MAX_FULL_SIBS)));
      EXPECT_LE(count(roles, 'O'), std::max(1, std::min(c.study.offspring, PseudoFamilySimulator::MAX_OFFSPRING)));
      EXPECT_LE(count(roles, 'G'), 4);
    }
  }
}

TEST(PseudoFamilySimulatorTest, BothParentsAreCandidatesWithTheGivenChanceAndOneOrNoneOtherwise) {
  Simulation simulation;
  PseudoPairGenerator rng(11);
  PseudoFamily family;
  // Indexed by parentsPresent, which must be 0, 1 or 2.
  int counts[3] = {};
  const int draws = 4000;
  for (int draw = 0; draw < draws; ++draw) {
    simulation.families.simulate(0.64, FamilyCounts(), 100, rng, family);
    ++counts[family.parentsPresent];
  }
  // Each parent with chance 0.8: both 0.64, one 0.32, none 0.04.
  EXPECT_NEAR(counts[2] / double(draws), 0.64, 0.03);
  EXPECT_NEAR(counts[1] / double(draws), 0.32, 0.03);
  EXPECT_NEAR(counts[0] / double(draws), 0.04, 0.015);
}

}  // namespace
