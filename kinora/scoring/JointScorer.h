#ifndef KINORA_JOINTSCORER_H
#define KINORA_JOINTSCORER_H

#include "KESTO/Vector.h"
#include "model/Locus.h"

/**
 * The arithmetic of a candidate father's score. The logarithms that do not
 * depend on the candidate (the 27 Mendelian terms and the per-site
 * background terms) are computed once; the kernels read plain arrays and
 * neither allocate nor print, so the real scoring and the simulation share
 * them.
 */
class JointScorer {
public:
  /** Fills log(T + 0.01) for the 27 entries of the transmission table. */
  JointScorer();

  /** Per-site background logarithms from the reference-allele frequencies. */
  void setRefFreqs(const KESTO::Vector<float>& refFreqs);
  int getNumSites() const { return numSites; }

  /**
   * Hardy-Weinberg genotype frequencies at reference-allele frequency p, in
   * single precision: p*p, (1-p)*(p+p), (1-p)*(1-p).
   */
  static void backgroundFreqs(float p, float freqs[3]);

  /**
   * Score of one usable site: the log-sum of the 27 terms
   * (m[a] + f[b]) + c[k] + log(T[a][b][k] + 0.01) - log(q(k) + 0.01),
   * a the mother's genotype (outer), b the father's, k the child's (inner).
   * @param mother, father, child  the three log-scale entries of each locus
   * @param logTransmission        log(T + 0.01), flat in the order a*9 + b*3 + k
   * @param logChildBackground     log(q(k) + 0.01) of the site, k = 0, 1, 2
   * @param terms                  scratch space for the 27 terms
   */
  static float scoreSite(const float mother[3], const float father[3], const float child[3],
                         const double logTransmission[27], const double logChildBackground[3], float terms[27]);

  /** The 27 terms whose log-sum scoreSite returns, in its order (a*9 + b*3 + k). */
  static void siteTerms(const float mother[3], const float father[3], const float child[3],
                        const double logTransmission[27], const double logChildBackground[3], float terms[27]);

  /** The terms of scoreSiteAt, for scoring many sites together (SiteScoreBatch). */
  void termsAt(int site, const Locus& mother, const float father[3], const Locus& child, float terms[27]) const;

  /**
   * scoreSite at usable site j with this scorer's tables: the mother's terms
   * are her entries, or log q(a) of the site where she is missing.
   */
  float scoreSiteAt(int site, const Locus& mother, const float father[3], const Locus& child, float terms[27]) const;

  /**
   * scoreSite at site with that site's logarithms; a parent given as null
   * (no data) is weighed by the site's background genotype frequencies, as a
   * missing mother is in score. site must be below getNumSites().
   */
  float scoreParentsAt(int site, const float* mother, const float* father, const float child[3], float terms[27]) const;

  /** The terms of scoreParentsAt. */
  void parentsTermsAt(int site, const float* mother, const float* father, const float child[3], float terms[27]) const;

  /** Whether a site enters a candidate's score: the candidate and the child
   *  have data, and so has the mother unless sites she lacks are used. */
  static bool isUsableSite(const Locus& mother, const Locus& child, const Locus& candidate, bool useMotherMissing) {
    if (candidate.isMissing() || child.isMissing()) return false;
    return useMotherMissing || !mother.isMissing();
  }

  /**
   * Mean site score of a candidate over the usable sites 0..numLoci-1 (the
   * father and the child present, and the mother present unless
   * useMotherMissing, in which case her entries are log q(a) of the site).
   * numLoci must not exceed getNumSites().
   * @param lociUsed  set to the number of usable sites
   * @return the mean; not a number when no site is usable
   */
  float score(const Locus* mother, const Locus* child, const Locus* father, int numLoci, bool useMotherMissing,
              int& lociUsed) const;

private:
  double logTransmission[27];
  int numSites;
  KESTO::Vector<float> logBackground;
  KESTO::Vector<double> logShiftedBackground;
};

#endif
