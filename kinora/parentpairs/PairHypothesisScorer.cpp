/*
 * Scores candidate pairs against one child, using site matrices that setChild builds and the other
 * methods then read. setChild must run first, and again for each new child. It keeps only the
 * sites where the child has data, and matrices(k) is indexed by that informative order k, not by
 * site number. Every score multiplies per-site likelihood ratios into a ScaledProduct. score and
 * singleParentLod renormalise at the same batch positions, and windowDeficit renormalises after
 * every site. Each product takes one logarithm at the end.
 */
#include "kinora/parentpairs/PairHypothesisScorer.h"

#include <algorithm>
#include <cmath>

#include "kinora/relationship/RelationshipScorer.h"

namespace {

// Weights all three genotypes equally, so pairSum sums a missing member out of the matrix.
const float ONES[3] = {1.0f, 1.0f, 1.0f};
const double LOG_TWO = std::log(2.0);

}  // namespace

// Starts from U, whose LOD is 0, and replaces it only on a strictly greater LOD, so ties keep the
// earlier hypothesis. PAIR_PARENTS is never a candidate because the loop starts at PAIR_FIRST. If
// every other LOD is negative, the result is U.
int PairHypothesisScore::alternative() const {
  int best = PAIR_U;
  for (int h = PAIR_FIRST; h < NUM_PAIR_HYPOTHESES; ++h)
    if (lod[h] > lod[best]) best = h;
  return best;
}

// Because lod[U] is 0 and U can win, the key never exceeds LOD_parents.
void PairHypothesisScore::computeKey() { key = lod[PAIR_PARENTS] - lod[alternative()]; }

// frexp returns a value in [1/2, 1) and the power with mantissa * 2^power unchanged. For example,
// 12 gives 0.75 and 4, which is then added to exponent. A zero mantissa stays 0 with power 0.
void ScaledProduct::normalise() {
  int power = 0;
  mantissa = std::frexp(mantissa, &power);
  exponent += power;
}

// For mantissa 0.75 and exponent 4 this gives log(0.75) + 4 log 2 = log 12.
double ScaledProduct::log() const { return std::log(mantissa) + static_cast<double>(exponent) * LOG_TWO; }

// batch depends only on the mistyping rate and the frequencies, so every scorer built from the
// same model and frequencies renormalises at the same positions.
PairHypothesisScorer::PairHypothesisScorer(const ParentPairModel& model, const std::vector<double>& altFreqs)
    : model(model), altFreqs(altFreqs), batch(RelationshipScorer::logBatch(model.getMistypingRate(), altFreqs)) {}

double PairHypothesisScorer::singleParentRatio(const double* matrices, const float candidate[3]) {
  return ParentPairModel::pairSum(matrices + 9 * PAIR_FIRST, candidate, ONES) /
         ParentPairModel::pairSum(matrices + 9 * PAIR_U, candidate, ONES);
}

const float* PairHypothesisScorer::locusOrOnes(const LinearGenotype& individual, int site) {
  return individual.isMissing(site) ? ONES : individual.site(site);
}

// For each informative site, the 27-value laws at its frequency are collapsed with the child's
// genotype weights into MATRIX_SIZE values at offset k * MATRIX_SIZE. Calling this again replaces
// the previous child's sites and matrices.
void PairHypothesisScorer::setChild(const LinearGenotype& child) {
  const int numSites = getNumSites();
  sites.clear();
  for (int j = 0; j < numSites; ++j)
    if (!child.isMissing(j)) sites.push_back(j);
  siteMatrices.resize(sites.size() * ParentPairModel::MATRIX_SIZE);
  double laws[NUM_PAIR_HYPOTHESES][27];
  for (size_t k = 0; k < sites.size(); ++k) {
    model.jointLaws(altFreqs[sites[k]], laws);
    ParentPairModel::childSiteMatrices(laws, child.site(sites[k]), &siteMatrices[k * ParentPairModel::MATRIX_SIZE]);
  }
}

void PairHypothesisScorer::score(const LinearGenotype& first, const LinearGenotype& second,
                                 PairHypothesisScore& out) const {
  ScaledProduct products[NUM_PAIR_HYPOTHESES];
  out.sites = 0;
  const int numInformative = static_cast<int>(sites.size());
  for (int k = 0; k < numInformative; ++k) {
    const int j = sites[k];
    // Runs before the missing-data skip and counts informative sites, not used ones, so the batch
    // positions do not depend on the pair. This keeps the products in step with the shared-value
    // scan.
    if (k > 0 && k % batch == 0)
      for (ScaledProduct& product : products) product.normalise();
    // A site where both candidates lack data adds no ratio and is not counted in out.sites.
    if (first.isMissing(j) && second.isMissing(j)) continue;
    ++out.sites;
    const float* f1 = locusOrOnes(first, j);
    const float* f2 = locusOrOnes(second, j);
    const double* m = matrices(k);
    const double unrelated = ParentPairModel::pairSum(m, f1, f2);
    // products[U] is never touched: U is the denominator of every ratio, and its LOD is set to 0
    // directly.
    for (int h = 1; h < NUM_PAIR_HYPOTHESES; ++h)
      products[h].mantissa *= ParentPairModel::pairSum(m + 9 * h, f1, f2) / unrelated;
  }
  out.lod[PAIR_U] = 0.0;
  for (int h = 1; h < NUM_PAIR_HYPOTHESES; ++h) out.lod[h] = products[h].log();
  out.computeKey();
}

// Uses the same batch positions as score. The candidate's missing sites are skipped after the
// normalisation check, in the same order.
double PairHypothesisScorer::singleParentLod(const LinearGenotype& candidate) const {
  ScaledProduct product;
  const int numInformative = static_cast<int>(sites.size());
  for (int k = 0; k < numInformative; ++k) {
    const int j = sites[k];
    if (k > 0 && k % batch == 0) product.normalise();
    if (candidate.isMissing(j)) continue;
    product.mantissa *= singleParentRatio(matrices(k), candidate.site(j));
  }
  return product.log();
}

// windowOf takes the real site number j, not the informative index k. Only windows whose log ratio
// is negative add to a member's sum. For example, first windows at +2, -1.5 and -0.5 give -2.0,
// and second windows at -0.3 give -0.3. The result is -2.0.
double PairHypothesisScorer::windowDeficit(const LinearGenotype& first, const LinearGenotype& second,
                                           const SiteWindows& windows) const {
  // Per member and window: first as a half-sib while second is a parent, and the reverse.
  std::vector<ScaledProduct> firstWindows(windows.count()), secondWindows(windows.count());
  const int numInformative = static_cast<int>(sites.size());
  for (int k = 0; k < numInformative; ++k) {
    const int j = sites[k];
    if (first.isMissing(j) && second.isMissing(j)) continue;
    const float* f1 = locusOrOnes(first, j);
    const float* f2 = locusOrOnes(second, j);
    const double* m = matrices(k);
    const double parents = ParentPairModel::pairSum(m + 9 * PAIR_PARENTS, f1, f2);
    ScaledProduct& firstProduct = firstWindows[windows.windowOf(j)];
    ScaledProduct& secondProduct = secondWindows[windows.windowOf(j)];
    // A ratio of two hypotheses spans twice the range of one: brought back at every site.
    firstProduct.mantissa *= parents / ParentPairModel::pairSum(m + 9 * PAIR_SECOND_HS, f1, f2);
    secondProduct.mantissa *= parents / ParentPairModel::pairSum(m + 9 * PAIR_FIRST_HS, f1, f2);
    firstProduct.normalise();
    secondProduct.normalise();
  }
  double firstDeficit = 0.0, secondDeficit = 0.0;
  for (int w = 0; w < windows.count(); ++w) {
    firstDeficit += std::min(0.0, firstWindows[w].log());
    secondDeficit += std::min(0.0, secondWindows[w].log());
  }
  return std::min(firstDeficit, secondDeficit);
}
