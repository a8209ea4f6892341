#ifndef KINORA_RELATIONSHIPMODEL_H
#define KINORA_RELATIONSHIPMODEL_H

/** The relationships a candidate may have to a mother-child pair. */
enum Relationship {
  REL_U,    ///< unrelated
  REL_PO,   ///< the child's father
  REL_HSP,  ///< son, brother or father of the father
  REL_FS,   ///< full sib of the child
  REL_HSM,  ///< the mother's son by another male
  REL_O,    ///< offspring of the child
  REL_MGF,  ///< the mother's father
  NUM_RELATIONSHIPS
};

/** @return the short name printed in the alternative column ("U", "PO", "HSp", ...). */
const char* relationshipName(int relationship);

/**
 * Joint laws of the genotypes of mother (a), child (c) and candidate (b)
 * under each relationship, with mistyping, and the per-site pieces of the
 * log-likelihood ratios against "unrelated". Linear-scale likelihoods, all
 * arithmetic in double precision; the kernels neither allocate nor print.
 *
 * Layout: a law is 27 values at a*9 + c*3 + b; a pair's site vectors are
 * 21 values, G_R(b) at R*3 + b.
 */
class RelationshipModel {
public:
  /** @param mistypingRate e: every law becomes (1-e) P_R + e P_U. */
  explicit RelationshipModel(double mistypingRate);

  double getMistypingRate() const { return mistypingRate; }

  /** Fills the seven joint laws at ALT allele frequency altFreq. */
  void jointLaws(double altFreq, double laws[NUM_RELATIONSHIPS][27]) const;

  /**
   * G_R(b) = sum over a, c of mother[a] child[c] P_R(a, c, b), divided by
   * sum over b of G_U(b). A missing mother or child locus is (1, 1, 1).
   */
  static void pairSiteVectors(const double laws[NUM_RELATIONSHIPS][27], const double mother[3], const double child[3],
                              double vectors[3 * NUM_RELATIONSHIPS]);

  /**
   * u_R / u_U for R = PO .. MGF (six values, in enum order from REL_PO),
   * u_R = sum over b of candidate[b] G_R(b).
   */
  static void candidateRatios(const double vectors[3 * NUM_RELATIONSHIPS], const float candidate[3],
                              double ratios[NUM_RELATIONSHIPS - 1]) {
    const double f0 = candidate[0], f1 = candidate[1], f2 = candidate[2];
    // One division for the six ratios.
    const double perUnrelated = 1.0 / ((f0 * vectors[0] + f1 * vectors[1]) + f2 * vectors[2]);
    for (int r = 1; r < NUM_RELATIONSHIPS; ++r) {
      const double* g = vectors + 3 * r;
      ratios[r - 1] = ((f0 * g[0] + f1 * g[1]) + f2 * g[2]) * perUnrelated;
    }
  }

private:
  double mistypingRate;
};

#endif
