/*
 * Tests PedigreeSimulator, which builds a pedigree from SimulationSettings and then fills one
 * SimulatedSite per nextSite call until it returns false. Each site holds true genotypes as ALT
 * copy counts 0–2 for every member, and depths, PL triples and a quality for the sampled members.
 * Members are laid out with founder mothers first, then candidate males, then offspring, and the
 * tests rely on these index ranges. smallSettings is the shared baseline that each test changes,
 * allSites drains a simulator, and mendelian checks one child against its parents. Checks cover
 * who is left out, inheritance, variation in the sample, positions, read simulation, seeding,
 * validation and linkage.
 */
#include "tools/PedigreeSimulator.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tools/VcfWriter.h"

namespace {

// 10 mothers and 8 males give 18 founders; 3 offspring per mother give 30 offspring; 300 sites
// over 3 chromosomes.
SimulationSettings smallSettings() {
  SimulationSettings settings;
  settings.sites = 300;
  settings.mothers = 10;
  settings.candidateMales = 8;
  settings.offspringPerMother = 3;
  settings.unsampledFatherFraction = 0.4;
  settings.chromosomes = 3;
  settings.meanGap = 20;
  settings.seed = 11;
  return settings;
}

std::vector<SimulatedSite> allSites(PedigreeSimulator& simulator) {
  std::vector<SimulatedSite> sites;
  // One site object is reused: nextSite overwrites it, and push_back stores a copy each time.
  SimulatedSite site;
  while (simulator.nextSite(site)) sites.push_back(site);
  return sites;
}

/** @return true when a child with c ALT copies can come from parents with m and f copies. */
bool mendelian(int c, int m, int f) {
  // A 0/0 parent can pass only 0 ALT copies, a 1/1 parent only 1, and a 0/1 parent either.
  // Example: c=2, m=1, f=0 gives at most 1+0, so the result is false.
  for (int fromMother = m == 2 ? 1 : 0; fromMother <= (m == 0 ? 0 : 1); ++fromMother) {
    for (int fromFather = f == 2 ? 1 : 0; fromFather <= (f == 0 ? 0 : 1); ++fromFather) {
      if (fromMother + fromFather == c) return true;
    }
  }
  return false;
}

TEST(Pedigree, OffspringHaveFounderParentsAndTheUnsampledShareOfFathersIsLeftOut) {
  const SimulationSettings settings = smallSettings();
  PedigreeSimulator simulator(settings);
  const Pedigree& pedigree = simulator.getPedigree();
  const std::vector<PedigreeMember>& members = pedigree.getMembers();
  // 18 = 10 mothers + 8 candidate males; 48 adds the 10 × 3 offspring.
  ASSERT_EQ(pedigree.getFounderCount(), 18);
  ASSERT_EQ(members.size(), 18u + 30u);

  std::set<int> fathers;
  for (size_t i = pedigree.getFounderCount(); i < members.size(); ++i) {
    EXPECT_GE(members[i].mother, 0);
    // Mothers occupy indices 0–9 and males 10–17, so a father index must lie in [10, 18).
    EXPECT_LT(members[i].mother, settings.mothers) << "mothers come first";
    EXPECT_GE(members[i].father, settings.mothers) << "fathers are males";
    EXPECT_LT(members[i].father, pedigree.getFounderCount());
    EXPECT_TRUE(members[i].sampled);
    fathers.insert(members[i].father);
  }
  int unsampled = 0;
  for (int i = 0; i < pedigree.getFounderCount(); ++i) {
    if (!members[i].sampled) {
      ++unsampled;
      // Every left-out founder must really be a father; the offspring were all checked above to be
      // sampled.
      EXPECT_EQ(fathers.count(i), 1u) << members[i].id << " is no father but left out";
    }
  }
  // The share applies to distinct fathers and is rounded, e.g. 7 fathers × 0.4 = 2.8 gives 3 left
  // out.
  EXPECT_EQ(unsampled, std::lround(0.4 * fathers.size()));
  // getSampled holds exactly the indices of sampled members.
  EXPECT_EQ(pedigree.getSampled().size(), members.size() - unsampled);
  for (int i : pedigree.getSampled()) EXPECT_TRUE(members[i].sampled);
}

TEST(PedigreeSimulator, TrueGenotypesAreMendelianAtEverySite) {
  PedigreeSimulator simulator(smallSettings());
  const Pedigree& pedigree = simulator.getPedigree();
  const std::vector<PedigreeMember>& members = pedigree.getMembers();
  for (const SimulatedSite& site : allSites(simulator)) {
    for (size_t i = pedigree.getFounderCount(); i < members.size(); ++i) {
      const int child = site.genotypes[i];
      const int mother = site.genotypes[members[i].mother];
      const int father = site.genotypes[members[i].father];
      ASSERT_TRUE(mendelian(child, mother, father))
          << "position " << site.position << ": child " << child << ", mother " << mother << ", father " << father;
    }
  }
}

TEST(PedigreeSimulator, HeterozygousParentTransmitsAltHalfTheTime) {
  PedigreeSimulator simulator(smallSettings());
  const Pedigree& pedigree = simulator.getPedigree();
  const std::vector<PedigreeMember>& members = pedigree.getMembers();
  int matings = 0;
  int altTransmitted = 0;
  for (const SimulatedSite& site : allSites(simulator)) {
    for (size_t i = pedigree.getFounderCount(); i < members.size(); ++i) {
      // A 0/1 mother with a 0/0 father makes the child's ALT count equal to what the mother
      // passed, so the mean child genotype over such matings estimates her transmission rate.
      if (site.genotypes[members[i].mother] == 1 && site.genotypes[members[i].father] == 0) {
        ++matings;
        altTransmitted += site.genotypes[i];
      }
    }
  }
  // 300 sites × 30 offspring must yield over 500 such matings for the 0.06 tolerance to be
  // meaningful.
  ASSERT_GT(matings, 500);
  EXPECT_NEAR(static_cast<double>(altTransmitted) / matings, 0.5, 0.06);
}

TEST(PedigreeSimulator, SitesVaryInTheSampleAndCarryTheSampleFrequency) {
  PedigreeSimulator simulator(smallSettings());
  const std::vector<int>& sampled = simulator.getPedigree().getSampled();
  for (const SimulatedSite& site : allSites(simulator)) {
    int altCopies = 0;
    // Only sampled members count, and the site must vary among them: some ALT, but not all 2n
    // copies.
    for (int i : sampled) altCopies += site.genotypes[i];
    EXPECT_GT(altCopies, 0);
    EXPECT_LT(altCopies, 2 * static_cast<int>(sampled.size()));
    // The frequency is ALT copies over 2n sampled alleles, e.g. 12 copies among 40 sampled members
    // gives 12/80 = 0.15.
    EXPECT_DOUBLE_EQ(site.sampleAltFreq, altCopies / (2.0 * sampled.size()));
    EXPECT_NE(site.ref, site.alt);
  }
}

TEST(PedigreeSimulator, PositionsIncreaseWithinEvenlySharedChromosomes) {
  const SimulationSettings settings = smallSettings();
  PedigreeSimulator simulator(settings);
  std::vector<int> sitesPerChromosome(settings.chromosomes, 0);
  int previousChromosome = -1;
  int previousPosition = 0;
  for (const SimulatedSite& site : allSites(simulator)) {
    ASSERT_GE(site.chromosome, previousChromosome);
    // Positions restart on each new chromosome, so the first gap is measured from 0.
    if (site.chromosome != previousChromosome) previousPosition = 0;
    const int gap = site.position - previousPosition;
    EXPECT_GE(gap, 1);
    // With meanGap 20, every gap must lie in 1..39 and the position must stay below the chromosome
    // length.
    EXPECT_LE(gap, 2 * settings.meanGap - 1);
    EXPECT_LT(site.position, simulator.getChromosomeLengths()[site.chromosome]);
    ++sitesPerChromosome[site.chromosome];
    previousChromosome = site.chromosome;
    previousPosition = site.position;
  }
  // The 300 sites split evenly at 100 per chromosome, and names are numbered from chr1.
  EXPECT_EQ(sitesPerChromosome, std::vector<int>({100, 100, 100}));
  EXPECT_EQ(simulator.getChromosomeNames(), std::vector<std::string>({"chr1", "chr2", "chr3"}));
}

TEST(PedigreeSimulator, DeepErrorFreeReadsCallTheTrueGenotype) {
  SimulationSettings settings = smallSettings();
  // At depth 60 with no read errors, the zero PL must sit at the true genotype. pl is flat, with
  // three values per sampled member in getSampled order, indexed 0/0, 0/1, 1/1.
  settings.meanDepth = 60;
  settings.errorRate = 0.0;
  PedigreeSimulator simulator(settings);
  const std::vector<int>& sampled = simulator.getPedigree().getSampled();
  for (const SimulatedSite& site : allSites(simulator)) {
    for (size_t s = 0; s < sampled.size(); ++s) {
      const int* pl = &site.pl[3 * s];
      const int call = static_cast<int>(std::min_element(pl, pl + 3) - pl);
      ASSERT_EQ(call, site.genotypes[sampled[s]]) << "position " << site.position;
      ASSERT_EQ(pl[call], 0);
    }
  }
}

TEST(PedigreeSimulator, DepthsFollowTheMeanAndPlIsNormalisedToZero) {
  SimulationSettings settings = smallSettings();
  // A mean depth of 1.5 should give an average near 1.5, and a share of zero-depth samples near
  // e^-1.5 ≈ 0.22, as for a Poisson count with that mean.
  settings.meanDepth = 1.5;
  PedigreeSimulator simulator(settings);
  long depthSum = 0;
  long samples = 0;
  long missing = 0;
  for (const SimulatedSite& site : allSites(simulator)) {
    long plZeroSum = 0;
    for (size_t s = 0; s < site.depths.size(); ++s) {
      const int* pl = &site.pl[3 * s];
      EXPECT_EQ(*std::min_element(pl, pl + 3), 0);
      depthSum += site.depths[s];
      missing += site.depths[s] == 0;
      plZeroSum += pl[0];
      ++samples;
    }
    // Site quality is the sum of every sample's 0/0 PL.
    EXPECT_EQ(site.quality, plZeroSum);
  }
  EXPECT_NEAR(static_cast<double>(depthSum) / samples, 1.5, 0.05);
  EXPECT_NEAR(static_cast<double>(missing) / samples, std::exp(-1.5), 0.02);
}

// Renders the whole run as VCF text without sample columns, so that two runs can be compared as
// strings.
std::string simulatedVcf(const SimulationSettings& settings) {
  PedigreeSimulator simulator(settings);
  std::ostringstream text;
  VcfWriter writer(text);
  writer.writeHeader("test", simulator.getChromosomeNames(), simulator.getChromosomeLengths(), {});
  SimulatedSite site;
  while (simulator.nextSite(site)) {
    writer.writeRecord(simulator.getChromosomeNames()[site.chromosome], site);
  }
  return text.str();
}

TEST(PedigreeSimulator, SameSeedGivesTheSameDataAndAnotherSeedOtherData) {
  SimulationSettings settings = smallSettings();
  const std::string first = simulatedVcf(settings);
  // The same seed must give identical text, while seed 12 must change it.
  EXPECT_EQ(simulatedVcf(settings), first);
  settings.seed = 12;
  EXPECT_NE(simulatedVcf(settings), first);
}

TEST(PedigreeSimulator, RejectsSettingsOutsideTheirRange) {
  struct Case {
    const char* what;
    void (*change)(SimulationSettings&);
  };
  // Each case changes one baseline setting and expects invalid_argument from the constructor.
  // "positions beyond 32 bits" follows from 300 sites × 20,000,000 mean gap = 6,000,000,000.
  const Case cases[] = {
      {"no sites", [](SimulationSettings& s) { s.sites = 0; }},
      {"no mothers", [](SimulationSettings& s) { s.mothers = 0; }},
      {"no males", [](SimulationSettings& s) { s.candidateMales = 0; }},
      {"no offspring", [](SimulationSettings& s) { s.offspringPerMother = 0; }},
      {"pedigree too big",
       [](SimulationSettings& s) {
         // 5,000,000 mothers with 2 offspring each give 10,000,000 offspring plus the founders,
         // which exceeds the accepted pedigree size.
         s.mothers = 5000000;
         s.offspringPerMother = 2;
       }},
      {"fraction above 1", [](SimulationSettings& s) { s.unsampledFatherFraction = 1.5; }},
      {"negative fraction", [](SimulationSettings& s) { s.unsampledFatherFraction = -0.1; }},
      {"mother fraction above 1", [](SimulationSettings& s) { s.unsampledMotherFraction = 1.01; }},
      {"mother fraction NaN", [](SimulationSettings& s) { s.unsampledMotherFraction = NAN; }},
      {"depth 0", [](SimulationSettings& s) { s.meanDepth = 0; }},
      {"error above 0.5", [](SimulationSettings& s) { s.errorRate = 0.6; }},
      {"negative error", [](SimulationSettings& s) { s.errorRate = -0.01; }},
      {"alpha 0", [](SimulationSettings& s) { s.betaAlpha = 0; }},
      {"beta infinite", [](SimulationSettings& s) { s.betaBeta = INFINITY; }},
      {"more chromosomes than sites", [](SimulationSettings& s) { s.chromosomes = 301; }},
      {"gap 0", [](SimulationSettings& s) { s.meanGap = 0; }},
      {"positions beyond 32 bits", [](SimulationSettings& s) { s.meanGap = 20000000; }},
  };
  for (const Case& c : cases) {
    SimulationSettings settings = smallSettings();
    c.change(settings);
    EXPECT_THROW(PedigreeSimulator{settings}, std::invalid_argument) << c.what;
  }
}

TEST(PedigreeSimulator, GivesUpWhenTheSpectrumNeverVariesInTheSample) {
  SimulationSettings settings = smallSettings();
  // With these shape values the spectrum never produces a site that varies in the sample, so the
  // first nextSite throws runtime_error.
  settings.betaAlpha = 1e-9;
  settings.betaBeta = 1e9;
  PedigreeSimulator simulator(settings);
  SimulatedSite site;
  EXPECT_THROW(simulator.nextSite(site), std::runtime_error);
}

TEST(PedigreeSimulator, EveryFatherUnsampledLeavesOnlyMothersNonFathersAndOffspring) {
  SimulationSettings settings = smallSettings();
  // With a fraction of 1.0, every father of an offspring must be unsampled.
  settings.unsampledFatherFraction = 1.0;
  PedigreeSimulator simulator(settings);
  const std::vector<PedigreeMember>& members = simulator.getPedigree().getMembers();
  for (size_t i = simulator.getPedigree().getFounderCount(); i < members.size(); ++i) {
    EXPECT_FALSE(members[members[i].father].sampled);
  }
}

TEST(Pedigree, UnsampledMothersAreFoundersLeftOutAfterTheFathersWithTheirOffspringKept) {
  SimulationSettings settings = smallSettings();
  settings.generations = 2;
  // The run without unsampled mothers uses the same seed as the reference. Fathers and every other
  // member's sampling must match it, and only founder mothers may differ: lround(0.25 × 10) = 3 of
  // them.
  PedigreeSimulator without(settings);
  settings.unsampledMotherFraction = 0.25;
  PedigreeSimulator simulator(settings);
  const std::vector<PedigreeMember>& members = simulator.getPedigree().getMembers();
  const std::vector<PedigreeMember>& before = without.getPedigree().getMembers();
  ASSERT_EQ(members.size(), before.size());
  int mothersLeftOut = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(members[i].father, before[i].father) << "the fathers are drawn as without unsampled mothers";
    const bool founderMother = static_cast<int>(i) < settings.mothers;
    if (founderMother && !members[i].sampled) {
      ++mothersLeftOut;
      EXPECT_TRUE(before[i].sampled);
    } else {
      EXPECT_EQ(members[i].sampled, before[i].sampled) << members[i].id;
    }
  }
  EXPECT_EQ(mothersLeftOut, std::lround(0.25 * settings.mothers));
  // Offspring of left-out mothers stay in the pedigree and must still be Mendelian.
  for (const SimulatedSite& site : allSites(simulator))
    for (size_t i = simulator.getPedigree().getFounderCount(); i < members.size(); ++i)
      ASSERT_TRUE(mendelian(site.genotypes[i], site.genotypes[members[i].mother], site.genotypes[members[i].father]));
}

}  // namespace

namespace {

// Sets up one chromosome with every father sampled and two generations, so that grandchildren
// exist; only linkage and the recombination rate vary between callers.
SimulationSettings twoGenerations(bool linked, double rate) {
  SimulationSettings settings = smallSettings();
  settings.generations = 2;
  settings.linked = linked;
  settings.recombinationRate = rate;
  settings.chromosomes = 1;
  settings.unsampledFatherFraction = 0.0;
  return settings;
}

TEST(Pedigree, SecondGenerationDaughtersMateWithFounderMalesAndUnrelatedSons) {
  PedigreeSimulator simulator(twoGenerations(false, 1.0));
  const Pedigree& pedigree = simulator.getPedigree();
  const std::vector<PedigreeMember>& members = pedigree.getMembers();
  const int firstGeneration = pedigree.getFounderCount();
  int grandchildren = 0, bySons = 0;
  for (size_t i = firstGeneration; i < members.size(); ++i) {
    const PedigreeMember& child = members[i];
    // Children of founder mothers belong to the first generation and are skipped.
    if (child.mother < firstGeneration) continue;
    ++grandchildren;
    const PedigreeMember& mother = members[child.mother];
    const PedigreeMember& father = members[child.father];
    EXPECT_FALSE(mother.male);
    EXPECT_TRUE(father.male);
    // A grandchild's father is never its mother's father.
    EXPECT_NE(child.father, mother.father) << child.id << " by the mother's father";
    // A father with a mother index of 0 or more was born in the pedigree, so he must come earlier
    // and share neither parent with the mother.
    if (father.mother >= 0) {
      ++bySons;
      EXPECT_LT(child.father, static_cast<int>(i)) << "parents come first";
      EXPECT_NE(father.mother, mother.mother) << child.id << " by a brother";
      EXPECT_NE(father.father, mother.father) << child.id << " by a half-brother";
    }
  }
  EXPECT_GT(grandchildren, 0);
  EXPECT_GT(bySons, 0);
  for (const SimulatedSite& site : allSites(simulator))
    for (size_t i = firstGeneration; i < members.size(); ++i)
      ASSERT_TRUE(mendelian(site.genotypes[i], site.genotypes[members[i].mother], site.genotypes[members[i].father]));
}

// A grandchild's maternal gamete is one of its mother's two haplotypes, one
// from her mother and one from her father. Where the grandmother is 1/1 and
// the grandfather and the father 0/0, the grandchild is 0/1 exactly when
// that gamete copies the grandmother's side: without crossovers it does so
// at every such site or at none.
int switchesAlongTheGrandmotherSide(bool linked, double rate) {
  PedigreeSimulator simulator(twoGenerations(linked, rate));
  const Pedigree& pedigree = simulator.getPedigree();
  const std::vector<PedigreeMember>& members = pedigree.getMembers();
  std::vector<SimulatedSite> sites = allSites(simulator);
  int switches = 0;
  for (size_t i = pedigree.getFounderCount(); i < members.size(); ++i) {
    const PedigreeMember& child = members[i];
    // Only grandchildren are used; their mother was born in the pedigree.
    if (child.mother < pedigree.getFounderCount()) continue;
    const PedigreeMember& mother = members[child.mother];
    int previous = -1;
    for (const SimulatedSite& site : sites) {
      // Keeps only sites where the grandmother is 1/1 and the grandfather and father are 0/0, so
      // the child's genotype shows which grandparent's haplotype its mother passed.
      if (site.genotypes[mother.mother] != 2 || site.genotypes[mother.father] != 0 || site.genotypes[child.father] != 0)
        continue;
      int fromGrandmother = site.genotypes[i];
      // A switch is a change between consecutive informative sites.
      if (previous >= 0 && fromGrandmother != previous) ++switches;
      previous = fromGrandmother;
    }
  }
  return switches;
}

TEST(PedigreeSimulator, LinkedSitesWithoutCrossoversPassWholeChromosomes) {
  // Linked sites without crossovers give 0 switches; unlinked sites, or a very high rate, give
  // many.
  EXPECT_EQ(switchesAlongTheGrandmotherSide(true, 0.0), 0);
  EXPECT_GT(switchesAlongTheGrandmotherSide(false, 0.0), 20);
  EXPECT_GT(switchesAlongTheGrandmotherSide(true, 1e6), 20);
}

}  // namespace
