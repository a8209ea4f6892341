#ifndef KINORA_PARENTPAIRMODEL_H
#define KINORA_PARENTPAIRMODEL_H

/**
 * What two candidates (the first and the second of a pair, in population
 * order) may be to a child whose parents are unknown.
 */
enum PairHypothesis {
  PAIR_U,          ///< both unrelated
  PAIR_PARENTS,    ///< the two are the parents
  PAIR_FIRST,      ///< the first is a parent, the second unrelated
  PAIR_SECOND,     ///< the second is a parent, the first unrelated
  PAIR_FIRST_FS,   ///< the first is a parent, the second a full sib of the child
  PAIR_FIRST_HS,   ///< ... the second a half-sib through the other parent, or that parent's parent or sib
  PAIR_FIRST_GP,   ///< ... the second a parent or a child of the first (grandparent or half-sib on that side)
  PAIR_FIRST_O,    ///< ... the second an offspring of the child
  PAIR_SECOND_FS,  ///< the same four with the roles swapped
  PAIR_SECOND_HS,
  PAIR_SECOND_GP,
  PAIR_SECOND_O,
  PAIR_GRANDPARENTS,  ///< the two parents of one of the child's parents
  PAIR_BOTH_SIDES,    ///< a second-degree relative through each parent
  PAIR_ONE_SIDE,      ///< both related through the same parent: its parent and its other child, or two of its children
  NUM_PAIR_HYPOTHESES
};

/** @return the short name printed in the alternative column ("P1", "P1+FS", ...). */
const char* pairHypothesisName(int hypothesis);

/**
 * Joint laws of the genotypes of a pair's first candidate (b1), the child
 * (c) and the second candidate (b2) under each hypothesis, with mistyping,
 * and the per-site pieces of the log-likelihood ratios against "both
 * unrelated". Linear-scale likelihoods, double precision throughout.
 *
 * Layout: a law is 27 values at b1*9 + c*3 + b2; a child's site matrices
 * are 9 values per hypothesis, G_H(b1, b2) at H*9 + b1*3 + b2.
 */
class ParentPairModel {
public:
  static constexpr int MATRIX_SIZE = 9 * NUM_PAIR_HYPOTHESES;

  /** @param mistypingRate e: every law but U becomes (1-e) P_H + e P_U. */
  explicit ParentPairModel(double mistypingRate);

  double getMistypingRate() const { return mistypingRate; }

  /** Fills the laws at ALT allele frequency altFreq. */
  void jointLaws(double altFreq, double laws[NUM_PAIR_HYPOTHESES][27]) const;

  /**
   * G_H(b1, b2) = sum over c of child[c] P_H(b1, c, b2), divided by the sum
   * of G_U over b1 and b2.
   */
  static void childSiteMatrices(const double laws[NUM_PAIR_HYPOTHESES][27], const float child[3],
                                double matrices[MATRIX_SIZE]);

  /** @return u_H = sum over b2 of second[b2] (sum over b1 of first[b1] G_H(b1, b2)), in that order. */
  static double pairSum(const double matrix[9], const float first[3], const float second[3]) {
    const double f0 = first[0], f1 = first[1], f2 = first[2];
    double sum = 0.0;
    for (int b2 = 0; b2 < 3; ++b2) sum += second[b2] * ((f0 * matrix[b2] + f1 * matrix[3 + b2]) + f2 * matrix[6 + b2]);
    return sum;
  }

private:
  double mistypingRate;
};

#endif
