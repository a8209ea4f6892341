// The pairwise parent-child model against its laws written out term by term,
// and the scorer on simulated families: a parent scores positive, an
// unrelated individual negative, full and half sibs are told apart.

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "kinora/relationship/LinkedTransmission.h"
#include "kinora/relationship/ParentChildModel.h"
#include "kinora/relationship/ParentChildScorer.h"
#include "kinora/relationship/PseudoPairSimulator.h"
#include "kinora/relationship/ReadObservation.h"

namespace {

// Mendel from allele counts, independently of the transmission table.
double mendel(int child, int p1, int p2) {
  // Each parent passes the alt allele with chance half its alt count. For example, p1=1 and p2=2
  // give alt1=0.5 and alt2=1, so byAlt is {0, 0.5, 0.5}.
  double alt1 = p1 / 2.0, alt2 = p2 / 2.0;
  double byAlt[3] = {(1 - alt1) * (1 - alt2), alt1 * (1 - alt2) + (1 - alt1) * alt2, alt1 * alt2};
  return byAlt[child];
}

/** The four laws from their IBD coefficients: k0 U + k1 PO + k2 [a == c] pi(a). */
struct DirectPairwise {
  // q is the alt allele frequency, and e is the weight of the unrelated law mixed into every
  // relationship except U.
  double q, e;
  // Hardy–Weinberg genotype probabilities, indexed by alt count.
  double pi(int g) const { return g == 0 ? (1 - q) * (1 - q) : g == 1 ? 2 * q * (1 - q) : q * q; }
  // The joint probability of parent genotype a and child genotype c under relationship r.
  // oneShared sums over the mate's genotype.
  double law(int r, int a, int c) const {
    double unrelated = pi(a) * pi(c);
    double oneShared = 0;
    for (int mate = 0; mate < 3; ++mate) oneShared += pi(a) * pi(mate) * mendel(c, a, mate);
    // Rows are indexed by r. These are the standard IBD coefficients of unrelated,
    // parent-offspring, full-sib and second-degree pairs, so the enum must list the relationships
    // in that order for the laws to match.
    const double k[NUM_PAIRWISE][3] = {{1, 0, 0}, {0, 1, 0}, {0.25, 0.5, 0.25}, {0.5, 0.5, 0}};
    double p = k[r][0] * unrelated + k[r][1] * oneShared + k[r][2] * (a == c ? pi(a) : 0.0);
    // With e=0.01, a related law becomes 0.99 p plus 0.01 times the unrelated law.
    return r == PW_U ? p : (1 - e) * p + e * unrelated;
  }
  // Weights every genotype pair by the product of both individuals' three linear values, then
  // takes the log of the ratio against the unrelated law.
  double siteLod(int r, const float* parent, const float* child) const {
    double num = 0, den = 0;
    for (int a = 0; a < 3; ++a)
      for (int c = 0; c < 3; ++c) {
        const double weight = static_cast<double>(parent[a]) * child[c];
        num += weight * law(r, a, c);
        den += weight * law(PW_U, a, c);
      }
    return std::log(num / den);
  }
};

TEST(ParentChildModel, LawsMatchTheirIbdMixturesAndKeepBothMarginsAtHardyWeinberg) {
  for (double q : {0.02, 0.3, 0.5, 0.9}) {
    for (double e : {0.0, 0.01}) {
      ParentChildModel model(e);
      double laws[NUM_PAIRWISE][9];
      // Each law is 9 entries indexed parent*3 + child, so the sums over other give the parent and
      // child margins.
      model.jointLaws(q, laws);
      DirectPairwise direct{q, e};
      for (int r = 0; r < NUM_PAIRWISE; ++r) {
        double total = 0;
        for (int g = 0; g < 3; ++g) {
          double parentMargin = 0, childMargin = 0;
          for (int other = 0; other < 3; ++other) {
            parentMargin += laws[r][g * 3 + other];
            childMargin += laws[r][other * 3 + g];
            EXPECT_NEAR(laws[r][g * 3 + other], direct.law(r, g, other), 1e-15) << pairwiseName(r);
          }
          EXPECT_NEAR(parentMargin, direct.pi(g), 1e-15) << pairwiseName(r) << " q=" << q;
          EXPECT_NEAR(childMargin, direct.pi(g), 1e-15) << pairwiseName(r) << " q=" << q;
          total += parentMargin;
        }
        EXPECT_NEAR(total, 1.0, 1e-15);
      }
    }
  }
  EXPECT_STREQ(pairwiseName(PW_SECOND), "2nd");
  // An index out of range yields "?".
  EXPECT_STREQ(pairwiseName(NUM_PAIRWISE), "?");
}

class RandomPairSites : public ::testing::Test {
protected:
  // The fixed seed makes the frequencies and individuals the same on every run; frequencies are
  // drawn from (0.01, 0.99).
  static constexpr int SITES = 301;
  std::mt19937 engine{11};
  std::vector<double> freqs;
  RandomPairSites() {
    std::uniform_real_distribution<double> unit(0.01, 0.99);
    for (int j = 0; j < SITES; ++j) freqs.push_back(unit(engine));
  }
  // A site skipped with chance missingShare stays unset and counts as missing. Otherwise it gets
  // three random values that are not normalized.
  LinearGenotype individual(double missingShare) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    LinearGenotype g(SITES);
    for (int j = 0; j < SITES; ++j) {
      if (unit(engine) < missingShare) continue;
      // A 0/0 entry of 0 is data on the linear scale.
      float p0 = unit(engine) < 0.1 ? 0.0f : static_cast<float>(unit(engine));
      g.set(j, p0, static_cast<float>(unit(engine)), static_cast<float>(unit(engine)));
    }
    return g;
  }
};

TEST_F(RandomPairSites, LodsMatchALogarithmPerSiteOverTheSitesWhereBothHaveData) {
  for (double e : {0.01, 0.0}) {
    ParentChildModel model(e);
    ParentChildScorer scorer(model, freqs);
    LinearGenotype parent = individual(0.2), child = individual(0.3);
    ParentChildScore score;
    scorer.score(parent, child, score);
    DirectPairwise direct{0, e};
    // expected[PW_U] stays 0, because the loop starts at 1.
    double expected[NUM_PAIRWISE] = {};
    int sites = 0;
    for (int j = 0; j < SITES; ++j) {
      if (parent.isMissing(j) || child.isMissing(j)) continue;
      ++sites;
      direct.q = freqs[j];
      for (int r = 1; r < NUM_PAIRWISE; ++r) expected[r] += direct.siteLod(r, parent.site(j), child.site(j));
    }
    EXPECT_EQ(score.sites, sites);
    EXPECT_EQ(score.lod[PW_U], 0.0);
    for (int r = 1; r < NUM_PAIRWISE; ++r) EXPECT_NEAR(score.lod[r], expected[r], 1e-9) << pairwiseName(r);
    // For example, PO 12, FS 5 and second degree 7 give a key of 12 - 7 = 5; when FS and second
    // degree are both negative, the key is the PO LOD itself.
    double strongest = std::max({0.0, expected[PW_FS], expected[PW_SECOND]});
    EXPECT_NEAR(score.key, expected[PW_PO] - strongest, 1e-9);
  }
}

TEST_F(RandomPairSites, ASiteWhereEitherIsMissingAddsExactlyNothing) {
  ParentChildModel model(0.01);
  ParentChildScorer scorer(model, freqs);
  LinearGenotype parent = individual(0), child = individual(0);
  ParentChildScore full;
  scorer.score(parent, child, full);

  std::vector<double> longer{0.4, 0.6};
  longer.insert(longer.end(), freqs.begin(), freqs.end());
  // Two more sites in front: the parent lacks the first, the child the second.
  auto shifted = [&](const LinearGenotype& g, int missingSite) {
    // Sites never set stay missing, so the missing site of each padded individual is simply
    // skipped.
    LinearGenotype out(SITES + 2);
    for (int j = 0; j < 2; ++j)
      if (j != missingSite) out.set(j, 0.2f, 0.3f, 0.5f);
    for (int j = 0; j < SITES; ++j) out.set(j + 2, g.site(j)[0], g.site(j)[1], g.site(j)[2]);
    return out;
  };
  ParentChildScorer longScorer(model, longer);
  ParentChildScore padded;
  // The parent lacks site 0 and the child site 1, so neither new site has data in both. EXPECT_EQ
  // demands bit-identical sums.
  longScorer.score(shifted(parent, 0), shifted(child, 1), padded);
  for (int r = 0; r < NUM_PAIRWISE; ++r) EXPECT_EQ(padded.lod[r], full.lod[r]) << pairwiseName(r);
  EXPECT_EQ(padded.key, full.key);
  EXPECT_EQ(padded.sites, SITES);
}

TEST(ParentChildScore, AlternativeIsTheBestNonParentRelationshipAndUnrelatedOnATie) {
  struct Case {
    double fs, second;
    int alternative;
  } cases[] = {{-1, -2, PW_U}, {3, 2, PW_FS}, {2, 3, PW_SECOND}, {0, -1, PW_U}, {2, 2, PW_FS}};
  for (const Case& c : cases) {
    ParentChildScore score;
    score.lod[PW_PO] = 100;
    score.lod[PW_FS] = c.fs;
    score.lod[PW_SECOND] = c.second;
    EXPECT_EQ(score.alternative(), c.alternative) << c.fs << " " << c.second;
  }
}

// Simulated families at 4x over 3,000 linked sites (30 chromosomes of
// 100 cM): the mother and the father each against the child, and the
// child's relatives.
TEST(ParentChildScorer, SimulatedRelativesOfTheChildGetTheirRelationship) {
  // Positions restart at 1,000,000 on each chromosome, with 100 sites 1 Mb apart.
  const int chromosomes = 30, sitesPerChromosome = 100;
  std::vector<double> freqs;
  std::vector<int> positions;
  std::mt19937 engine(5);
  std::uniform_real_distribution<double> frequency(0.05, 0.95);
  for (int chromosome = 0; chromosome < chromosomes; ++chromosome)
    for (int j = 0; j < sitesPerChromosome; ++j) {
      positions.push_back(1000000 * (j + 1));
      freqs.push_back(frequency(engine));
    }
  // Depth 4 at every site, from a single donor array.
  std::vector<int> depths(freqs.size(), 4);
  std::vector<const int*> donors{depths.data()};
  LinkedTransmission transmission(positions, 1.0);
  ReadObservation observation(0.01, 0.01f);
  PseudoPairSimulator simulator(freqs, transmission, observation, donors);
  ParentChildModel model(0.01);
  ParentChildScorer scorer(model, freqs);
  PseudoPairGenerator generator(3);
  RelativeCounts study;
  study.fathersRelatives = 1;  // a son of the father: the child's paternal half-sib
  study.fullSibs = 1;
  for (int family = 0; family < 5; ++family) {
    PseudoPair pair;
    // A chance of 1.0 makes the father always present, and 100 leaves room for every planted
    // relative.
    simulator.simulate(1.0, study, 100, generator, pair);
    ASSERT_TRUE(pair.fatherPresent);
    ASSERT_GE(pair.relatives.size(), 3u);  // father, half-sib, full sib, then relatives left to chance
    LinearGenotype unrelated;
    simulator.simulateUnrelated(generator, unrelated);
    // The reference members bind to objects that live through the whole iteration.
    struct Case {
      const char* who;
      const LinearGenotype& individual;
      bool parent;
      int alternative;
    } cases[] = {
        {"mother", pair.mother, true, -1},
        {"father", pair.relatives[0], true, -1},
        {"half-sib", pair.relatives[1], false, PW_SECOND},
        {"full sib", pair.relatives[2], false, PW_FS},
        {"unrelated", unrelated, false, PW_U},
    };
    for (const Case& c : cases) {
      ParentChildScore score;
      scorer.score(c.individual, pair.child, score);
      // At depth 4, more than a third of the 3,000 sites must have data in both individuals.
      EXPECT_GT(score.sites, 1000) << c.who;
      if (c.parent) {
        EXPECT_GT(score.key, 0.0) << c.who << " in family " << family;
      } else {
        EXPECT_LT(score.key, 0.0) << c.who << " in family " << family;
        EXPECT_EQ(score.alternative(), c.alternative) << c.who << " in family " << family;
      }
    }
  }
}

}  // namespace
