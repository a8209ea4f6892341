#ifndef KINORA_ALLELEFREQUENCYEM_H
#define KINORA_ALLELEFREQUENCYEM_H

#include <vector>

#include "kinora/scoring/LinearGenotype.h"

/**
 * ALT allele frequencies estimated by expectation-maximisation from every
 * member's genotype likelihoods under Hardy-Weinberg proportions.
 */
class AlleleFrequencyEM {
public:
  static constexpr int ITERATIONS = 30;

  /**
   * @param start  starting ALT frequency of each site (the loci line's AF)
   * @return per site the estimate after ITERATIONS steps, the start and the
   *         result clamped to [1/(4n), 1 - 1/(4n)], n the members with data
   *         there (at least 1)
   */
  static std::vector<double> estimate(const std::vector<LinearGenotype>& members, const std::vector<double>& start);

  /** One site: the members' loci are members[i].site(site). */
  static double estimateSite(const std::vector<LinearGenotype>& members, int site, double start);
};

#endif
