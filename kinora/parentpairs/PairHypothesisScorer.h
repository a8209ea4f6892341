#ifndef KINORA_PAIRHYPOTHESISSCORER_H
#define KINORA_PAIRHYPOTHESISSCORER_H

#include <vector>

#include "kinora/parentpairs/ParentPairModel.h"
#include "kinora/relationship/SiteWindows.h"
#include "kinora/scoring/LinearGenotype.h"

/** One candidate pair's log-likelihood ratios against "both unrelated" for one child. */
struct PairHypothesisScore {
  double lod[NUM_PAIR_HYPOTHESES] = {};  ///< LOD_H; lod[PAIR_U] is 0
  double key = 0.0;                      ///< LOD_parents - max(0, every other LOD)
  int sites = 0;                         ///< sites that entered the LODs

  /** @return the best-fitting hypothesis other than the parents (U on a tie with 0). */
  int alternative() const;
  void computeKey();
};

/**
 * Scores candidate pairs against one child. setChild builds, once per child
 * and site, the hypotheses' 3x3 matrices; a pair then costs one small sum per
 * hypothesis and site. A site enters when the child has data and at least
 * one of the two candidates has; a missing candidate locus is (1, 1, 1).
 *
 * Each hypothesis multiplies its site ratios into a product that is brought
 * back to [1/2, 1) every batch of informative sites by taking out its power
 * of two (exact), and LOD_H = log(product) + exponent * log(2) at the end:
 * one logarithm per pair and hypothesis. Every scorer of the mode (this one,
 * the shared-value scan of LOD_parents) follows the same batches, so their
 * results agree bit for bit.
 */
class PairHypothesisScorer {
public:
  /** @param altFreqs ALT allele frequency of each site; kept by reference, as the model is. */
  PairHypothesisScorer(const ParentPairModel& model, const std::vector<double>& altFreqs);

  int getNumSites() const { return static_cast<int>(altFreqs.size()); }
  /** Sites whose ratios are multiplied before the product is brought back to range. */
  int getBatch() const { return batch; }

  /** Builds the child's site matrices; child must have getNumSites() sites. */
  void setChild(const LinearGenotype& child);

  /** The sites where the child has data, in site order. */
  const std::vector<int>& informativeSites() const { return sites; }
  /** @return the matrices of the k-th informative site. */
  const double* matrices(int k) const { return &siteMatrices[static_cast<size_t>(k) * ParentPairModel::MATRIX_SIZE]; }

  /** Scores first and second (population order) as the child's pair. */
  void score(const LinearGenotype& first, const LinearGenotype& second, PairHypothesisScore& out) const;

  /**
   * LOD of candidate as a parent with an unrelated second, the other member
   * missing at every site, candidate by candidate: the reference that the
   * shared-value scan's single-parent LODs equal bit for bit.
   */
  double singleParentLod(const LinearGenotype& candidate) const;

  /**
   * The window check of a pair taken as the parents: for each member, the
   * per-window sums of log(parents / the other member a parent and this one a
   * half-sib through the other side), negative windows added; @return the
   * smaller of the two members' sums.
   */
  double windowDeficit(const LinearGenotype& first, const LinearGenotype& second, const SiteWindows& windows) const;

  /** The ratio u_parents / u_U of one site's matrices. */
  static double parentsRatio(const double* matrices, const float first[3], const float second[3]) {
    return ParentPairModel::pairSum(matrices + 9 * PAIR_PARENTS, first, second) /
           ParentPairModel::pairSum(matrices + 9 * PAIR_U, first, second);
  }

  /** The ratio u_P1 / u_U of one site's matrices when the second member has no data. */
  static double singleParentRatio(const double* matrices, const float candidate[3]);

  /** A missing locus read as data: (1, 1, 1). */
  static const float* locusOrOnes(const LinearGenotype& individual, int site);

private:
  const ParentPairModel& model;
  const std::vector<double>& altFreqs;
  int batch;
  std::vector<int> sites;
  std::vector<double> siteMatrices;
};

/** A product of ratios kept as a mantissa in [1/2, 1) times a power of two. */
struct ScaledProduct {
  double mantissa = 1.0;
  long long exponent = 0;

  void normalise();
  double log() const;
};

#endif
