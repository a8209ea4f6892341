#ifndef READMODEL_READMODEL_H
#define READMODEL_READMODEL_H

/**
 * Genotype likelihoods of biallelic reads as a variant caller computes them:
 * a read shows one of the two alleles of the genotype, chosen uniformly, and
 * is flipped to the other allele with the sequencing error rate. Genotypes
 * are counted in alternate copies: 0 = "0/0", 1 = "0/1", 2 = "1/1".
 */
class ReadModel {
public:
  /** Largest PL written; like many callers we store PL in one byte. */
  static constexpr int MAX_PL = 255;

  /** @param errorRate chance that a read shows the other allele, 0 to 0.5. */
  explicit ReadModel(double errorRate);

  /** @return probability that one read of a genotype with g alternate copies shows ALT. */
  double altReadProbability(int g) const { return altProbability[g]; }

  /**
   * Natural-log likelihoods P(reads | g) for g = 0, 1, 2 (negative infinity
   * where a read is impossible, which only happens with error rate 0).
   */
  void logLikelihoods(int altReads, int refReads, double logL[3]) const;

  /** PL_g = round(-10 log10(L_g / max L)), capped at MAX_PL; the smallest is 0. */
  static void phredScale(const double logL[3], int pl[3]);

private:
  double altProbability[3];
  double logAlt[3];
  double logRef[3];
};

#endif
