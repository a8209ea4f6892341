#ifndef KINORA_PARENTCHILDMODEL_H
#define KINORA_PARENTCHILDMODEL_H

/** The relationships two individuals may have to each other. */
enum PairwiseRelationship {
  PW_U,       ///< unrelated
  PW_PO,      ///< parent and offspring
  PW_FS,      ///< full sibs
  PW_SECOND,  ///< second degree (half-sibs, grandparent, avuncular): IBD k0 = k1 = 1/2
  NUM_PAIRWISE
};

/** @return the short name of a pairwise relationship ("U", "PO", "FS", "2nd"). */
const char* pairwiseName(int relationship);

/**
 * Joint laws of the genotypes of two individuals, a on the parent's side and
 * c on the child's, under each pairwise relationship, with mistyping. Built
 * from the same founder law and transmission as RelationshipModel, in double
 * precision. Layout: a law is 9 values at a*3 + c.
 */
class ParentChildModel {
public:
  /** @param mistypingRate e: every law but U becomes (1-e) P_R + e P_U. */
  explicit ParentChildModel(double mistypingRate);

  double getMistypingRate() const { return mistypingRate; }

  /**
   * Fills the four laws at ALT allele frequency altFreq: U = pi(a) pi(c),
   * PO = pi(a) Tr(c|a), FS = U/4 + PO/2 + [a == c] pi(a)/4, 2nd = U/2 + PO/2.
   */
  void jointLaws(double altFreq, double laws[NUM_PAIRWISE][9]) const;

private:
  double mistypingRate;
};

#endif
