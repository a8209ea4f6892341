#ifndef KESTO_GUARDEDSUMLOGPROBS_H
#define KESTO_GUARDEDSUMLOGPROBS_H

namespace KESTO {

/**
 * sumLogProbs<float>(x, 27), the same bits for every input, with the 27
 * exponentials computed together by nonPositiveExp and each sum checked
 * against the C library's exp (see the source for why that is exact).
 * @param x  27 log-scale terms; infinite and not-a-number ones add nothing
 * @return log(sum(exp(x_i))), -infinity when the largest term is not finite
 */
float guardedSumLogProbs27(const float x[27]);

/**
 * out[k] = guardedSumLogProbs27(x[k]) for k < count, the same bits. Faster
 * per log-sum from count 4 up: four log-sums run side by side, so that their
 * chains of dependent additions overlap.
 */
void guardedSumLogProbs27(const float (*x)[27], int count, float* out);

}  // namespace KESTO

#endif
