// The laws of the parent-pair hypotheses: each a distribution whose margins
// are those of its pedigree, mirror images for swapped roles, and the scorer
// against a straightforward sum of logarithms.

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "kinora/parentpairs/PairHypothesisScorer.h"
#include "kinora/parentpairs/ParentPairModel.h"
#include "model/TransmissionTable.h"

namespace {

// Frequencies from rare to common, so each law is checked where the three genotype probabilities
// are very uneven as well as near balanced.
const double FREQUENCIES[] = {0.03, 0.3, 0.5, 0.81};

struct Laws {
  // One law of 27 entries per hypothesis, indexed by first candidate, child and second candidate
  // genotypes as b1 * 9 + c * 3 + b2, so (2, 0, 1) is entry 19.
  double law[NUM_PAIR_HYPOTHESES][27];
  double at(int h, int b1, int c, int b2) const { return law[h][b1 * 9 + c * 3 + b2]; }
};

// Builds the joint laws at frequency q; mistyping defaults to zero, so the pedigree margins tested
// below hold exactly.
Laws lawsAt(double q, double mistyping = 0.0) {
  Laws laws;
  ParentPairModel(mistyping).jointLaws(q, laws.law);
  return laws;
}

// Hardy-Weinberg genotype probabilities, g counting alternative alleles; at q = 0.3 they are 0.49,
// 0.42 and 0.09, which sum to one.
double pi(double q, int g) { return g == 0 ? (1 - q) * (1 - q) : g == 1 ? 2 * q * (1 - q) : q * q; }

/** pi(x) Tr(y | x): a parent x and its child y. */
double parentChild(double q, int x, int y) {
  // Static, so the table is built once and shared by every call.
  static const TransmissionTable transmission;
  double sum = 0.0;
  // The mate is a population draw, so summing pi(mate) Tr(y | x, mate) over the three mates gives
  // the chance of child y given parent x.
  for (int mate = 0; mate < 3; ++mate) sum += pi(q, mate) * transmission.lookup(x, mate, y);
  return pi(q, x) * sum;
}

TEST(ParentPairModelTest, EveryLawIsADistributionWithTheChildAndEachCandidateDrawnFromThePopulation) {
  for (double q : FREQUENCIES) {
    // A nonzero mistyping rate shows the population margins survive typing error, not only the
    // error-free pedigree.
    Laws laws = lawsAt(q, 0.01);
    for (int h = 0; h < NUM_PAIR_HYPOTHESES; ++h) {
      double total = 0.0, first[3] = {}, child[3] = {}, second[3] = {};
      for (int b1 = 0; b1 < 3; ++b1)
        for (int c = 0; c < 3; ++c)
          for (int b2 = 0; b2 < 3; ++b2) {
            const double p = laws.at(h, b1, c, b2);
            EXPECT_GE(p, 0.0);
            total += p;
            first[b1] += p;
            child[c] += p;
            second[b2] += p;
          }
      // The hypothesis name and q are streamed so a failure says which law broke.
      EXPECT_NEAR(total, 1.0, 1e-12) << pairHypothesisName(h) << " q " << q;
      for (int g = 0; g < 3; ++g) {
        // Whatever the hypothesis, each role alone must look like an unrelated population draw.
        EXPECT_NEAR(first[g], pi(q, g), 1e-12) << pairHypothesisName(h);
        EXPECT_NEAR(child[g], pi(q, g), 1e-12) << pairHypothesisName(h);
        EXPECT_NEAR(second[g], pi(q, g), 1e-12) << pairHypothesisName(h);
      }
    }
  }
}

TEST(ParentPairModelTest, SwappedRolesAreMirrorImagesAndSymmetricPedigreesAreSymmetric) {
  // Each row pairs a hypothesis with its role-swapped twin; hypotheses paired with themselves must
  // keep their law when b1 and b2 are exchanged.
  const int mirrors[][2] = {{PAIR_FIRST, PAIR_SECOND},          {PAIR_FIRST_FS, PAIR_SECOND_FS},
                            {PAIR_FIRST_HS, PAIR_SECOND_HS},    {PAIR_FIRST_GP, PAIR_SECOND_GP},
                            {PAIR_FIRST_O, PAIR_SECOND_O},      {PAIR_U, PAIR_U},
                            {PAIR_PARENTS, PAIR_PARENTS},       {PAIR_GRANDPARENTS, PAIR_GRANDPARENTS},
                            {PAIR_BOTH_SIDES, PAIR_BOTH_SIDES}, {PAIR_ONE_SIDE, PAIR_ONE_SIDE}};
  // A common frequency with mistyping on checks the symmetry for general parameters, not only the
  // exact case.
  Laws laws = lawsAt(0.3, 0.02);
  for (const auto& mirror : mirrors)
    for (int b1 = 0; b1 < 3; ++b1)
      for (int c = 0; c < 3; ++c)
        for (int b2 = 0; b2 < 3; ++b2)
          EXPECT_NEAR(laws.at(mirror[0], b1, c, b2), laws.at(mirror[1], b2, c, b1), 1e-15)
              << pairHypothesisName(mirror[0]);
}

TEST(ParentPairModelTest, PairwiseMarginsAreThoseOfThePedigree) {
  // (margin, hypotheses): which two of first, child and second are parent and child.
  const double q = 0.3;
  Laws laws = lawsAt(q);
  // Sums the law over the one role not kept; keep indices 0, 1 and 2 stand for first candidate,
  // child and second candidate.
  auto margin = [&](int h, int keep1, int keep2, int x, int y) {
    double sum = 0.0;
    for (int b1 = 0; b1 < 3; ++b1)
      for (int c = 0; c < 3; ++c)
        for (int b2 = 0; b2 < 3; ++b2) {
          const int g[3] = {b1, c, b2};
          if (g[keep1] == x && g[keep2] == y) sum += laws.at(h, b1, c, b2);
        }
    return sum;
  };
  // Every hypothesis in which the first candidate is a parent of the child.
  const int firstParent[] = {PAIR_PARENTS, PAIR_FIRST, PAIR_FIRST_FS, PAIR_FIRST_HS, PAIR_FIRST_GP, PAIR_FIRST_O};
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      for (int h : firstParent)
        EXPECT_NEAR(margin(h, 0, 1, x, y), parentChild(q, x, y), 1e-15) << pairHypothesisName(h);
      // The second as a parent or child of the first; as an offspring of the child.
      EXPECT_NEAR(margin(PAIR_FIRST_GP, 0, 2, x, y), parentChild(q, x, y), 1e-15);
      EXPECT_NEAR(margin(PAIR_FIRST_O, 1, 2, x, y), parentChild(q, x, y), 1e-15);
      // Grandparents: a couple, unrelated to each other.
      EXPECT_NEAR(margin(PAIR_GRANDPARENTS, 0, 2, x, y), pi(q, x) * pi(q, y), 1e-15);
      // Both-sides places the two candidates as an unrelated couple too, so their joint margin is
      // a product of population probabilities.
      EXPECT_NEAR(margin(PAIR_BOTH_SIDES, 0, 2, x, y), pi(q, x) * pi(q, y), 1e-15);
    }
}

TEST(ParentPairModelTest, ScoresAreTheSumsOfLogRatiosOfTheLawsOverTheUsedSites) {
  // Forty sites whose frequencies fall between 0.05 and 0.95, avoiding near-monomorphic sites.
  const int numSites = 40;
  // A fixed seed keeps the random genotypes, and so the expected scores, reproducible.
  std::mt19937 generator(5);
  std::uniform_real_distribution<float> value(0.0f, 1.0f);
  std::vector<double> altFreqs;
  LinearGenotype child(numSites), first(numSites), second(numSites);
  for (int j = 0; j < numSites; ++j) {
    altFreqs.push_back(0.05 + 0.9 * value(generator));
    for (LinearGenotype* individual : {&child, &first, &second})
      individual->set(j, value(generator), value(generator), value(generator));
  }
  child.setMissing(3);                        // not informative
  first.setMissing(5);                        // one missing: used with (1, 1, 1)
  first.setMissing(7), second.setMissing(7);  // both missing: not used
  ParentPairModel model(0.01);
  PairHypothesisScorer scorer(model, altFreqs);
  scorer.setChild(child);
  PairHypothesisScore score;
  scorer.score(first, second, score);

  // The expected score is recomputed directly: per used site, weights times law summed over all 27
  // genotype triples, then the log ratio against PAIR_U.
  double expected[NUM_PAIR_HYPOTHESES] = {};
  int sites = 0;
  for (int j = 0; j < numSites; ++j) {
    if (j == 3 || j == 7) continue;
    ++sites;
    double laws[NUM_PAIR_HYPOTHESES][27];
    model.jointLaws(altFreqs[j], laws);
    const float ones[3] = {1, 1, 1};
    // A missing first candidate weighs each genotype by one, which sums the law over b1 and leaves
    // the child and second candidate informative.
    const float* f1 = first.isMissing(j) ? ones : first.site(j);
    double u[NUM_PAIR_HYPOTHESES] = {};
    for (int h = 0; h < NUM_PAIR_HYPOTHESES; ++h)
      for (int b1 = 0; b1 < 3; ++b1)
        for (int c = 0; c < 3; ++c)
          for (int b2 = 0; b2 < 3; ++b2)
            u[h] += double(f1[b1]) * child.site(j)[c] * second.site(j)[b2] * laws[h][b1 * 9 + c * 3 + b2];
    // Dividing by the unrelated hypothesis makes PAIR_U's own expected LOD zero.
    for (int h = 0; h < NUM_PAIR_HYPOTHESES; ++h) expected[h] += std::log(u[h] / u[PAIR_U]);
  }
  EXPECT_EQ(score.sites, sites);
  double largest = 0.0;
  for (int h = 0; h < NUM_PAIR_HYPOTHESES; ++h) {
    // The tolerance scales with the size of the LOD, so large sums are held to a relative error.
    EXPECT_NEAR(score.lod[h], expected[h], 1e-9 * (1 + std::fabs(expected[h]))) << pairHypothesisName(h);
    // Starting at zero matches PAIR_U's LOD of zero, so the key is LOD_parents less the best of
    // zero and the hypotheses numbered PAIR_FIRST onward.
    if (h >= PAIR_FIRST) largest = std::max(largest, expected[h]);
  }
  EXPECT_NEAR(score.key, expected[PAIR_PARENTS] - largest, 1e-8);
  // A candidate missing everywhere as the single parent's partner: the single-parent LOD.
  EXPECT_NEAR(
      scorer.singleParentLod(first),
      [&] {
        PairHypothesisScore alone;
        // A partner with no data turns the pair score's first-parent hypothesis into the
        // single-parent LOD.
        scorer.score(first, LinearGenotype(numSites), alone);
        return alone.lod[PAIR_FIRST];
      }(),
      1e-12);
}

}  // namespace
