#ifndef TESTS_SUPPORT_REFERENCEEVALUATION_H
#define TESTS_SUPPORT_REFERENCEEVALUATION_H

// The father score and the similarity of two individuals written straight
// from their formulas, one term at a time, sharing no code with the program.
// The tests and the benchmarks hold the program's fast paths to these bits.

#include <vector>

namespace testsupport {

/** A locus in the log scale as the program holds it; missing where the first entry is not finite. */
struct LogLocus {
  bool missing;
  float entries[3];
};

/** @return the Mendelian probability of child genotype c from parents a and b (0, 1, 2 alternate alleles). */
double mendel(int a, int b, int c);

/** @return log(sum(exp(x))) taken relative to the largest element; -inf when that is not finite or x is empty. */
float logSumExp(const std::vector<float>& x);

/**
 * The father score of one candidate: the mean over the usable sites of the log of the trio's likelihood
 * against the background. A site is usable where father and child are present and the mother is present
 * or useMotherMissing holds (her genotype then follows the Hardy-Weinberg frequencies).
 * @param refFreqs the reference-allele frequency of each site
 * @param used set to the number of usable sites
 * @return the score; NaN where no site is usable
 */
float referenceScore(const std::vector<LogLocus>& mother, const std::vector<LogLocus>& child,
                     const std::vector<LogLocus>& father, const std::vector<float>& refFreqs, bool useMotherMissing,
                     int& used);

/**
 * The score of two candidates as the parents of a child: the father score's site terms with first in the
 * mother's place and second in the father's. A site is usable where the child is present and both
 * candidates are, or, with useMissingParent, at least one of them; a missing candidate's genotype then
 * follows the Hardy-Weinberg frequencies.
 * @param used set to the number of usable sites
 * @return the score; NaN where no site is usable
 */
float referenceParentPairScore(const std::vector<LogLocus>& first, const std::vector<LogLocus>& second,
                               const std::vector<LogLocus>& child, const std::vector<float>& refFreqs,
                               bool useMissingParent, int& used);

/**
 * The similarity of two individuals: over the sites where both are present, the mean probability that
 * both carry the same genotype. @return NaN where no site is shared.
 */
float referenceSimilarity(const std::vector<LogLocus>& a, const std::vector<LogLocus>& b);

}  // namespace testsupport

#endif
