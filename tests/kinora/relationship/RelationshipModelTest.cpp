// The relationship model against its formulas written out term by term, and
// the scorer's promises: missing loci add exactly nothing, PO and O differ
// only through the mother, the batched logarithms match a log per site.

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "kinora/relationship/AlleleFrequencyEM.h"
#include "kinora/scoring/LinearGenotype.h"
#include "kinora/relationship/RelationshipModel.h"
#include "kinora/relationship/RelationshipRanking.h"
#include "kinora/relationship/RelationshipScorer.h"

namespace {

// Mendel written from allele counts, independently of the transmission table.
double mendel(int child, int p1, int p2) {
  // Each parent passes ALT with half its ALT count as the chance; e.g. parents with 1 and 2 ALT
  // alleles give a child 0, 1 or 2 ALT with chances 0, 0.5 and 0.5.
  double alt1 = p1 / 2.0, alt2 = p2 / 2.0;
  double byAlt[3] = {(1 - alt1) * (1 - alt2), alt1 * (1 - alt2) + (1 - alt1) * alt2, alt1 * alt2};
  return byAlt[child];
}

// Recomputes each hypothesis by brute force from Hardy–Weinberg priors, with q as the ALT
// frequency, and Mendel; a, c and b are the mother's, the child's and the candidate's ALT counts,
// and e mixes in the unrelated law.
struct DirectModel {
  double q, e;
  double pi(int g) const { return g == 0 ? (1 - q) * (1 - q) : g == 1 ? 2 * q * (1 - q) : q * q; }
  // Chance that a child has x ALT alleles when one parent has y and the other parent is drawn from
  // the population.
  double tr(int x, int y) const {
    double s = 0;
    for (int g = 0; g < 3; ++g) s += pi(g) * mendel(x, y, g);
    return s;
  }
  // Each case builds the joint chance from who descends from whom: PO makes b the child's other
  // parent, HSP gives the child's father f a child b, FS makes b a child of a and f, HSM makes b a
  // child of a with a drawn mate, O makes b a child of c, and MGF makes b a parent of a.
  double law(int r, int a, int c, int b) const {
    double u = pi(a) * tr(c, a) * pi(b);
    double p = 0;
    switch (r) {
      case REL_U:
        return u;
      case REL_PO:
        p = pi(a) * pi(b) * mendel(c, a, b);
        break;
      case REL_HSP:
        for (int f = 0; f < 3; ++f) p += pi(a) * pi(f) * mendel(c, a, f) * tr(b, f);
        break;
      case REL_FS:
        for (int f = 0; f < 3; ++f) p += pi(a) * pi(f) * mendel(c, a, f) * mendel(b, a, f);
        break;
      case REL_HSM:
        p = pi(a) * tr(c, a) * tr(b, a);
        break;
      case REL_O:
        p = pi(a) * tr(c, a) * tr(b, c);
        break;
      case REL_MGF:
        p = pi(b) * tr(a, b) * tr(c, a);
        break;
    }
    // A share e of every hypothesis is the unrelated law; with e = 0 the hypothesis law is used
    // unmixed.
    return (1 - e) * p + e * u;
  }
  /** log of the 27-term sum of R over the 27-term sum of U. */
  double lod(int r, const double m[3], const double c[3], const double f[3]) const {
    // Each individual's three values weight its genotypes. An entry of 0 rules that genotype out,
    // and equal entries weight all three alike, which is the same as summing that individual out.
    double num = 0, den = 0;
    for (int a = 0; a < 3; ++a)
      for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 3; ++b) {
          num += m[a] * c[k] * f[b] * law(r, a, k, b);
          den += m[a] * c[k] * f[b] * law(REL_U, a, k, b);
        }
    return std::log(num / den);
  }
};

// The values are rounded to float here, so the scorer sees slightly different inputs from the
// double sums of DirectModel.
LinearGenotype oneSite(const double v[3]) {
  LinearGenotype g(1);
  g.set(0, static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
  return g;
}

TEST(RelationshipModel, LawsSumToOneAndShareTheMotherChildMargin) {
  RelationshipModel model(0.01);
  double laws[NUM_RELATIONSHIPS][27];
  model.jointLaws(0.3, laws);
  for (int r = 0; r < NUM_RELATIONSHIPS; ++r) {
    double total = 0;
    for (int k = 0; k < 27; ++k) total += laws[r][k];
    EXPECT_NEAR(total, 1.0, 1e-12) << relationshipName(r);
    // The 27 entries hold three genotypes with the last varying fastest. Summing out the last for
    // each of the 9 leading pairs must give U's margin.
    for (int ac = 0; ac < 9; ++ac) {
      double margin = laws[r][ac * 3] + laws[r][ac * 3 + 1] + laws[r][ac * 3 + 2];
      double unrelated = laws[REL_U][ac * 3] + laws[REL_U][ac * 3 + 1] + laws[REL_U][ac * 3 + 2];
      EXPECT_NEAR(margin, unrelated, 1e-12) << relationshipName(r);
    }
  }
}

TEST(RelationshipModel, SiteLodOfEveryHypothesisMatchesTheDirectSum) {
  // Hand-made sites: per-mille-like values, a 0/0 entry of 0 (data here),
  // and a missing mother.
  struct Case {
    double q, e;
    double m[3], c[3], f[3];
  } cases[] = {
      {0.3, 0.01, {0.6, 0.3, 0.1}, {0.2, 0.7, 0.1}, {0.05, 0.25, 0.7}},
      {0.05, 0.0, {0.98, 0.01, 0.01}, {0.1, 0.8, 0.1}, {0.0, 0.5, 0.5}},
      {0.7, 0.2, {1, 1, 1}, {0.01, 0.01, 0.98}, {0.01, 0.98, 0.01}},
  };
  for (const Case& t : cases) {
    RelationshipModel model(t.e);
    std::vector<double> freqs{t.q};
    RelationshipScorer scorer(model, freqs);
    // In the direct sum, all-ones values weight every mother genotype alike; the scorer is given a
    // missing mother instead, so this case checks that the two agree.
    LinearGenotype mother = t.m[0] == 1 && t.m[1] == 1 ? LinearGenotype(1) : oneSite(t.m);
    scorer.setPair(mother, oneSite(t.c));
    RelationshipScore score;
    scorer.score(oneSite(t.f), score);
    DirectModel direct{t.q, t.e};
    EXPECT_EQ(score.sites, 1);
    EXPECT_EQ(score.lod[REL_U], 0.0);
    // The 1e-6 tolerance absorbs the float rounding from oneSite.
    for (int r = 1; r < NUM_RELATIONSHIPS; ++r)
      EXPECT_NEAR(score.lod[r], direct.lod(r, t.m, t.c, t.f), 1e-6) << relationshipName(r) << " q=" << t.q;
  }
}

// The fixed seed 7 gives every test the same frequencies and the same individuals in draw order.
// Frequencies stay between 0.02 and 0.98.
class RandomSites : public ::testing::Test {
protected:
  static constexpr int SITES = 203;
  std::mt19937 engine{7};
  std::vector<double> freqs;
  RandomSites() {
    std::uniform_real_distribution<double> unit(0.02, 0.98);
    for (int j = 0; j < SITES; ++j) freqs.push_back(unit(engine));
  }
  // Each site is left missing with chance missingShare; the others get three independent uniform
  // values that are not normalised. A missing site uses one draw and a typed site four, so
  // changing missingShare shifts everything drawn after it.
  LinearGenotype individual(double missingShare) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    LinearGenotype g(SITES);
    for (int j = 0; j < SITES; ++j) {
      if (unit(engine) < missingShare) continue;
      g.set(j, static_cast<float>(unit(engine)), static_cast<float>(unit(engine)), static_cast<float>(unit(engine)));
    }
    return g;
  }
};

TEST_F(RandomSites, BatchedLogarithmsMatchOneLogarithmPerSite) {
  RelationshipModel model(0.01);
  RelationshipScorer scorer(model, freqs);
  LinearGenotype mother = individual(0.2), child = individual(0.2), candidate = individual(0.3);
  scorer.setPair(mother, child);
  RelationshipScore score;
  scorer.score(candidate, score);
  double expected[NUM_RELATIONSHIPS] = {};
  int sites = 0;
  // Counts only the sites the scorer should use: the candidate has data there, and the scorer
  // calls the site informative for the pair given to setPair.
  for (int j = 0; j < SITES; ++j) {
    if (candidate.isMissing(j) || !scorer.isInformative(j)) continue;
    ++sites;
    double ratios[NUM_RELATIONSHIPS - 1];
    RelationshipModel::candidateRatios(scorer.siteVectors(j), candidate.site(j), ratios);
    // candidateRatios leaves out U, so relationship r sits at index r - 1.
    for (int r = 1; r < NUM_RELATIONSHIPS; ++r) expected[r] += std::log(ratios[r - 1]);
  }
  EXPECT_EQ(score.sites, sites);
  for (int r = 1; r < NUM_RELATIONSHIPS; ++r) EXPECT_NEAR(score.lod[r], expected[r], 1e-9);
}

TEST_F(RandomSites, MissingLocusContributesExactlyNothing) {
  RelationshipModel model(0.01);
  // individual(0) leaves no site missing, so every later copy through site(j) reads data.
  LinearGenotype mother = individual(0), child = individual(0), candidate = individual(0);
  RelationshipScorer scorer(model, freqs);
  scorer.setPair(mother, child);
  RelationshipScore full;
  scorer.score(candidate, full);

  // The same data with one more site in front at which the candidate, or
  // both mother and child, have no data: every LOD is bit-identical.
  std::vector<double> longer{0.4};
  longer.insert(longer.end(), freqs.begin(), freqs.end());
  // Puts one extra site in front, either missing (LinearGenotype's default) or set to fixed
  // values, then copies g shifted along by one site.
  auto shifted = [&](const LinearGenotype& g, bool missingFirst) {
    LinearGenotype out(SITES + 1);
    if (!missingFirst) out.set(0, 0.2f, 0.3f, 0.5f);
    for (int j = 0; j < SITES; ++j) out.set(j + 1, g.site(j)[0], g.site(j)[1], g.site(j)[2]);
    return out;
  };
  RelationshipScorer longScorer(model, longer);
  longScorer.setPair(shifted(mother, false), shifted(child, false));
  RelationshipScore candidateMissing;
  longScorer.score(shifted(candidate, true), candidateMissing);
  // setPair is called again and replaces the pair used for the first score.
  longScorer.setPair(shifted(mother, true), shifted(child, true));
  RelationshipScore pairMissing;
  longScorer.score(shifted(candidate, false), pairMissing);
  // The check uses exact equality: the extra site must not change even the rounding of any LOD.
  for (int r = 0; r < NUM_RELATIONSHIPS; ++r) {
    EXPECT_EQ(candidateMissing.lod[r], full.lod[r]) << relationshipName(r);
    EXPECT_EQ(pairMissing.lod[r], full.lod[r]) << relationshipName(r);
  }
  EXPECT_EQ(candidateMissing.sites, SITES);
  EXPECT_EQ(pairMissing.sites, SITES);
}

TEST_F(RandomSites, FatherAndOffspringOfTheChildDifferOnlyThroughTheMother) {
  RelationshipModel model(0.01);
  RelationshipScorer scorer(model, freqs);
  LinearGenotype child = individual(0.1), candidate = individual(0.1);
  // Every site is missing for the mother. Summed over her, PO's law becomes pi(b) tr(c, b) and O's
  // becomes pi(c) tr(b, c). Under Hardy–Weinberg a parent and offspring's joint law is symmetric,
  // so the two LODs agree.
  scorer.setPair(LinearGenotype(SITES), child);
  RelationshipScore withoutMother;
  scorer.score(candidate, withoutMother);
  EXPECT_NEAR(withoutMother.lod[REL_PO], withoutMother.lod[REL_O], 1e-9);

  // A typed mother breaks the symmetry: PO ties the child to both the mother and the candidate,
  // while O makes the candidate a child of the child.
  scorer.setPair(individual(0.0), child);
  RelationshipScore withMother;
  scorer.score(candidate, withMother);
  EXPECT_GT(std::fabs(withMother.lod[REL_PO] - withMother.lod[REL_O]), 1e-3);
}

TEST(RelationshipModel, LinearCopyKeepsAZeroHomRefEntryAsData) {
  Genotype genotype;
  genotype.resize(3);
  genotype[0][0] = 0.0f, genotype[0][1] = 0.4f, genotype[0][2] = 0.6f;
  genotype[1][0] = 0.0f, genotype[1][1] = 0.0f, genotype[1][2] = 0.0f;  // no information
  // Site 0 has a single zero entry and stays data; site 1, with all three entries zero, becomes
  // missing.
  LinearGenotype linear = LinearGenotype::fromLinear(genotype);
  ASSERT_FALSE(linear.isMissing(0));
  EXPECT_EQ(linear.site(0)[0], 0.0f);
  EXPECT_EQ(linear.site(0)[2], 0.6f);
  EXPECT_TRUE(linear.isMissing(1));
  EXPECT_TRUE(linear.isMissing(2));  // the missing default
}

TEST(RelationshipRanking, KeyRanksAndStatisticTakesTheSmallerOfKeyAndMargin) {
  auto scoreWithKey = [](int candidate, double key) {
    RelationshipScore s;
    s.candidate = candidate;
    s.key = key;
    return s;
  };
  std::vector<RelationshipScore> scores{scoreWithKey(0, 3), scoreWithKey(1, 10), scoreWithKey(2, 10),
                                        scoreWithKey(3, 4)};
  RelationshipRanking::rank(scores);
  // Ranked keys are 10, 10, 4, 3, and the two keys of 10 keep their input order, candidate 1
  // before candidate 2.
  EXPECT_EQ(scores[0].candidate, 1);
  EXPECT_EQ(scores[1].candidate, 2);
  // Top key 10, margin 10 - 10 = 0, and the smaller of the two is 0.
  EXPECT_EQ(RelationshipRanking::statistic(scores), 0.0);
  scores.erase(scores.begin());
  EXPECT_EQ(RelationshipRanking::statistic(scores), 6.0);  // margin 10 - 4
  scores.resize(1);
  EXPECT_EQ(RelationshipRanking::statistic(scores), 10.0);  // no runner-up
  scores.clear();
  EXPECT_TRUE(std::isnan(RelationshipRanking::statistic(scores)));
}

TEST(RelationshipRanking, KeyIsTheFatherLodOverTheStrongestAlternativeOrZero) {
  RelationshipScore s;
  s.lod[REL_PO] = 5;
  s.lod[REL_FS] = 2;
  s.lod[REL_O] = 7;
  s.computeKey();
  // The key is lod[PO] minus the largest other LOD: 5 - 7, from O.
  EXPECT_EQ(s.key, -2);
  EXPECT_EQ(s.alternative(), REL_O);
  // Sets every relationship from HSP on to -1. PO keeps 5, and U's LOD of 0 then becomes the
  // strongest alternative, so the key is 5 - 0.
  for (int r = REL_HSP; r < NUM_RELATIONSHIPS; ++r) s.lod[r] = -1;
  s.computeKey();
  EXPECT_EQ(s.key, 5);
  EXPECT_EQ(s.alternative(), REL_U);
}

TEST(AlleleFrequencyEM, CertainGenotypesGiveTheAlleleCountAndTheEstimateIsClamped) {
  auto member = [](float p0, float p1, float p2) {
    LinearGenotype g(1);
    g.set(0, p0, p1, p2);
    return g;
  };
  std::vector<LinearGenotype> members{member(1, 0, 0), member(0, 1, 0), member(0, 0, 1), member(1, 0, 0),
                                      LinearGenotype(1)};
  // The typed members carry 0, 1, 2 and 0 ALT alleles, 3 of 8 alleles; the missing fifth member
  // adds no alleles.
  EXPECT_NEAR(AlleleFrequencyEM::estimateSite(members, 0, 0.9), 3.0 / 8.0, 1e-9);
  std::vector<LinearGenotype> allRef{member(1, 0, 0), member(1, 0, 0)};
  // No ALT among 4 alleles would give 0; the estimate comes back as 1/8 instead.
  EXPECT_DOUBLE_EQ(AlleleFrequencyEM::estimateSite(allRef, 0, 1.0), 1.0 / 8.0);
  std::vector<LinearGenotype> none{LinearGenotype(1)};
  // With no typed member, the start of 1.0 comes back as 0.75.
  EXPECT_DOUBLE_EQ(AlleleFrequencyEM::estimateSite(none, 0, 1.0), 0.75);
  // Uninformative data leave the start where it is.
  std::vector<LinearGenotype> flat{member(0.5f, 0.5f, 0.5f), member(0.5f, 0.5f, 0.5f)};
  EXPECT_NEAR(AlleleFrequencyEM::estimateSite(flat, 0, 0.3), 0.3, 1e-12);
}

}  // namespace

namespace {

TEST(RelationshipScorer, LogBatchKeepsProductsInsideDoubleRange) {
  struct Case {
    double e;
    std::vector<double> freqs;
    int batch;
  } cases[] = {
      {0.01, {0.3, 0.5}, 32},  // ratios within 1e-2 .. 1e2: the cap
      {0.01, {0.001}, 26},     // 2/q^3 = 2e9: 250 / 9.3
      {1e-60, {0.3}, 4},       // tiny mistyping: 250 / 60
      {0.0, {0.3}, 1},         // no mistyping: a logarithm per site
      {0.01, {0.0}, 1},        // a fixed site
  };
  // The case comments divide 250 by the decimal orders of the largest per-site ratio and round
  // down, e.g. 250 / 9.3 gives 26. The result is capped at 32, and e = 0 or a fixed site gives 1.
  for (const Case& c : cases) EXPECT_EQ(RelationshipScorer::logBatch(c.e, c.freqs), c.batch) << c.e;
}

}  // namespace
