#ifndef KINORA_SIMILARITYSCORER_H
#define KINORA_SIMILARITYSCORER_H

#include <vector>

#include "KESTO/WorkerPool.h"
#include "model/Locus.h"
#include "model/Population.h"

/**
 * Genotype similarity of every pair of a log-scale population. Each
 * individual's loci are turned back into linear-scale probabilities once
 * (float(exp(double(entry)))); a missing locus is kept as a not-a-number
 * entry 0. All individuals must have the same number of loci.
 */
class SimilarityScorer {
public:
  /** Converts the loci of the individuals, shared out over the threads of pool when one is given. */
  explicit SimilarityScorer(const Population& population, KESTO::WorkerPool* pool = nullptr);

  int getNumIndividuals() const { return numIndividuals; }
  /** @return the similarity of individuals a and b; the same value for (b, a). */
  float score(int a, int b) const;
  /** out[b - first] = score(a, b) for b = first .. getNumIndividuals() - 1. */
  void scoreRow(int a, int first, float* out) const;

  /** Linear-scale probabilities of n log-scale loci, three per locus, into out. */
  static void toLinear(const Locus* loci, int n, float* out);

  /**
   * Mean over the loci present in both of (p0*q0 + p1*q1) + p2*q2, summed in
   * single precision in locus order; 0/0 (not a number) when no locus is
   * shared.
   * @param a, b  linear probabilities from toLinear, three per locus
   */
  static float similarity(const float* a, const float* b, int numLoci);

  /**
   * similarity(a, others[i], numLoci) for i = 0..3 in one pass over the loci,
   * each with its own running sum, so the four results are bit-identical to
   * four single calls.
   */
  static void similarity4(const float* a, const float* const others[4], int numLoci, float out[4]);

private:
  const float* linearOf(int i) const { return &linear[static_cast<size_t>(i) * numLoci * 3]; }

  int numIndividuals;
  int numLoci;
  std::vector<float> linear;
};

#endif
