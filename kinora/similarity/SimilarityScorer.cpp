/*
 * Converts every individual's log-scale loci once into one contiguous linear array, then scores
 * pairs from it; scoreRow batches four columns through similarity4 and finishes the rest singly.
 */
#include "kinora/similarity/SimilarityScorer.h"

#include <cmath>
#include <limits>

#include "KESTO/NarrowMath.h"

// The locus count comes from the first individual, 0 for an empty population, and sizes every row.
SimilarityScorer::SimilarityScorer(const Population& population, KESTO::WorkerPool* pool)
    : numIndividuals(population.size()), numLoci(numIndividuals > 0 ? population[0]->getGenotype().getNumLoci() : 0) {
  linear.resize(static_cast<size_t>(numIndividuals) * numLoci * 3);
  auto convert = [&](int i) {
    toLinear(population[i]->getGenotype().data(), numLoci, &linear[static_cast<size_t>(i) * numLoci * 3]);
  };
  if (pool)
    pool->forEach(numIndividuals, convert);
  else
    for (int i = 0; i < numIndividuals; ++i) convert(i);
}

void SimilarityScorer::toLinear(const Locus* loci, int n, float* out) {
  for (int i = 0; i < n; ++i, out += 3) {
    if (loci[i].isMissing()) {
      // All three become NaN; the scorers test only entry 0.
      out[0] = out[1] = out[2] = std::numeric_limits<float>::quiet_NaN();
      continue;
    }
    for (int k = 0; k < 3; ++k) out[k] = KESTO::expNarrowed(loci[i][k]);
  }
}

float SimilarityScorer::score(int a, int b) const {
  // Always the same operand order, so that (a, b) and (b, a) agree bit for bit.
  if (a > b) {
    int t = a;
    a = b;
    b = t;
  }
  return similarity(linearOf(a), linearOf(b), numLoci);
}

void SimilarityScorer::scoreRow(int a, int first, float* out) const {
  int b = first;
  // With first = a every column b is at least a, so the operand order matches score(a, b).
  for (; b + 4 <= numIndividuals; b += 4) {
    const float* others[4] = {linearOf(b), linearOf(b + 1), linearOf(b + 2), linearOf(b + 3)};
    similarity4(linearOf(a), others, numLoci, out + (b - first));
  }
  // The remaining (count mod 4) columns, e.g. 3 of 11, are scored one at a time.
  for (; b < numIndividuals; ++b) out[b - first] = similarity(linearOf(a), linearOf(b), numLoci);
}

float SimilarityScorer::similarity(const float* a, const float* b, int numLoci) {
  float sum = 0.0f;
  float count = 0.0f;
  for (int i = 0; i < numLoci; ++i, a += 3, b += 3) {
    // A locus missing on either side adds to neither sum nor count; e.g. (0.5, 0.5, 0) against
    // itself adds 0.5.
    if (std::isnan(a[0]) || std::isnan(b[0])) continue;
    sum += (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
    count += 1.0f;
  }
  return sum / count;
}

void SimilarityScorer::similarity4(const float* a, const float* const others[4], int numLoci, float out[4]) {
  float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float count[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < numLoci; ++i) {
    const float* p = a + 3 * static_cast<size_t>(i);
    // A locus missing in a is skipped for all four columns at once.
    if (std::isnan(p[0])) continue;
    for (int k = 0; k < 4; ++k) {
      const float* q = others[k] + 3 * static_cast<size_t>(i);
      if (std::isnan(q[0])) continue;
      sum[k] += (p[0] * q[0] + p[1] * q[1]) + p[2] * q[2];
      count[k] += 1.0f;
    }
  }
  for (int k = 0; k < 4; ++k) out[k] = sum[k] / count[k];
}
