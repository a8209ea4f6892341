#include "KESTO/GuardedSumLogProbs.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "KESTO/Constants.h"
#include "KESTO/NonPositiveExp.h"
#include "KESTO/SumLogProbs.h"

// Why the result has the C library's bits. The plain evaluation adds each
// exponential E = exp(d) to the running float sum s as float(E + double(s)):
// a double addition rounded to nearest (the default rounding, which nothing
// here changes), then narrowed to float. Both roundings are monotone, so
// that sum is a non-decreasing function of E.
// nonPositiveExp(d) = E' is within NON_POSITIVE_EXP_STEPS adjacent doubles
// of E (measured over every float d in [NON_POSITIVE_EXP_MIN, 0], plus a
// margin for other C libraries), so lo <= E <= hi for lo and hi the doubles
// that many steps below and above E' (lo = hi = E' = 1 for the largest
// term, where d = 0 and both give exactly 1). The sums are run with lo; then, off
// that chain of dependent additions, each step is checked: where hi added to
// the same running sum gives the same float, E gives it too. By induction
// over the terms, when every step passes, every running sum is the plain
// one. From the first step that fails (E' is close to a point where the
// float sum changes: a few terms in 10^8) the terms are added with exp. A
// log-sum with a term below the range nonPositiveExp is made for, or whose
// largest term is not finite, is left to sumLogProbs. Terms are added in
// their order, the largest found and the logarithm taken as in sumLogProbs.

namespace KESTO {

namespace {

const int TERMS = 27;
const int LANES = 28;                         // a whole number of vectors of 4 doubles
const int GROUP = 4;                          // log-sums run side by side
const std::uint32_t FAST_LIMIT = 0x442f0000;  // the bits of 700.0f
const std::uint32_t MAGNITUDE = 0x7fffffff;
const std::uint32_t INFINITE = 0x7f800000;  // the bits of +infinity in float

std::uint32_t bitsOf(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

std::uint64_t bitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

double doubleOf(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The largest term, as sumLogProbs finds it except that among zeros of both
// signs it may keep another (which changes no bit of the result: the terms
// minus either zero have the same exponential, and the logarithm of the sum,
// at least 1, plus either zero is the same). A not-a-number first term gives
// not a number. Four lanes run side by side: a shorter chain of comparisons.
__attribute__((always_inline)) inline float largest(const float x[TERMS]) {
  float lanes[4] = {x[0], x[0], x[0], x[0]};
  for (int i = 1; i + 4 <= TERMS; i += 4)
    for (int k = 0; k < 4; ++k) lanes[k] = x[i + k] > lanes[k] ? x[i + k] : lanes[k];
  float max = lanes[0];
  for (int k = 1; k < 4; ++k) max = lanes[k] > max ? lanes[k] : max;
  for (int i = TERMS - (TERMS - 1) % 4; i < TERMS; ++i) max = x[i] > max ? x[i] : max;
  return max;
}

/**
 * The log-sums of N arrays of 27 terms, their N chains of additions
 * interleaved. Inlined into each instruction-set clone below.
 */
template <int N>
class Group {
public:
  __attribute__((always_inline)) void run(const float* const x[N], float out[N]) {
    // one log-sum at a time, each vectorised along its terms
#pragma GCC unroll 4
    for (int n = 0; n < N; ++n) {
      prepare(x[n], d[n], keep[n], steps[n], n);
      expBounds(d[n], keep[n], steps[n], lo[n], hi[n]);
    }
    for (int n = 0; n < N; ++n) sums[n][0] = 0.0f;
    for (int i = 0; i < TERMS; ++i)
      for (int n = 0; n < N; ++n) sums[n][i + 1] = static_cast<float>(lo[n][i] + static_cast<double>(sums[n][i]));
    for (int n = 0; n < N; ++n) out[n] = result(x[n], n);
  }

private:
  alignas(32) float d[N][LANES];
  alignas(32) std::uint64_t keep[N][LANES];   // all ones, or zero for a term that adds nothing
  alignas(32) std::uint64_t steps[N][LANES];  // between lo or hi and the fast exponential
  alignas(32) double lo[N][LANES];
  alignas(32) double hi[N][LANES];
  alignas(32) float sums[N][LANES + 1];
  float max[N];
  bool elsewhere[N];  // left to sumLogProbs

  __attribute__((always_inline)) void prepare(const float x[TERMS], float d[LANES], std::uint64_t keep[LANES],
                                              std::uint64_t steps[LANES], int n) {
    max[n] = largest(x);
    std::uint32_t slow = !std::isfinite(max[n]);
    float subtracted = slow ? 0.0f : max[n];
    for (int i = 0; i < TERMS; ++i) {
      d[i] = x[i] - subtracted;
      std::uint32_t magnitude = bitsOf(d[i]) & MAGNITUDE;
      slow |= static_cast<std::uint32_t>(magnitude > FAST_LIMIT) & static_cast<std::uint32_t>(magnitude < INFINITE);
      keep[i] = 0 - static_cast<std::uint64_t>(magnitude <= FAST_LIMIT);
      steps[i] = magnitude == 0 ? 0 : NON_POSITIVE_EXP_STEPS;
    }
    d[TERMS] = 0.0f;
    keep[TERMS] = 0;
    steps[TERMS] = 0;
    elsewhere[n] = slow != 0;
  }

  // lo and hi of each lane; +0 and +0 for a term that is not finite (which
  // sumLogProbs skips) or, as bits of no meaning, for one below the range.
  // The largest term has d = 0: exp(+-0) is exactly 1 in every C library
  // that follows IEC 60559 (the C standard's Annex F), and so is
  // nonPositiveExp(+-0); lo = hi = 1 there. With a margin, the sum s + 1,
  // exact in double, would fail the check whenever it falls halfway
  // between two floats, as it does for about half of the sums.
  __attribute__((always_inline)) static void expBounds(const float d[LANES], const std::uint64_t keep[LANES],
                                                       const std::uint64_t steps[LANES], double lo[LANES],
                                                       double hi[LANES]) {
    for (int i = 0; i < LANES; ++i) {
      std::uint64_t bits = bitsOf(nonPositiveExp(static_cast<double>(d[i])));
      lo[i] = doubleOf((bits - steps[i]) & keep[i]);
      hi[i] = doubleOf((bits + steps[i]) & keep[i]);
    }
  }

  // Whether some step changes with hi in place of lo. The sums are +0 or
  // positive, so equal floats are equal bits.
  __attribute__((always_inline)) static bool anyStepFails(const double hi[LANES], const float sums[LANES + 1]) {
    std::uint32_t differences = 0;
    for (int i = 0; i < TERMS; ++i)
      differences |= bitsOf(static_cast<float>(hi[i] + static_cast<double>(sums[i]))) ^ bitsOf(sums[i + 1]);
    return differences != 0;
  }

  float result(const float x[TERMS], int n) {
    if (elsewhere[n]) return sumLogProbs(x, TERMS);
    float sum = anyStepFails(hi[n], sums[n]) ? sumFromFirstFailure(x, n) : sums[n][TERMS];
    return static_cast<float>(std::log(static_cast<double>(sum)) + static_cast<double>(max[n]));
  }

  // The running sums are the plain ones up to the first failing step; from
  // there the terms are added with exp, skipping those that are not finite.
  float sumFromFirstFailure(const float x[TERMS], int n) {
    int i = 0;
    while (static_cast<float>(hi[n][i] + static_cast<double>(sums[n][i])) == sums[n][i + 1]) ++i;
    float sum = sums[n][i];
    for (; i < TERMS; ++i)
      if (std::isfinite(x[i]))
        sum = static_cast<float>(std::exp(static_cast<double>(d[n][i])) + static_cast<double>(sum));
    return sum;
  }
};

// The default clones are the SSE2 baseline; the AVX2 ones are picked at
// load time where the processor has it. Neither fuses multiply-adds (the
// build forbids contraction), so both give the same bits. The loader's
// choice needs glibc's indirect functions on x86-64; elsewhere the one
// function is compiled for the build's target.
#if defined(__x86_64__) && defined(__GLIBC__)
#define INSTRUCTION_SET_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define INSTRUCTION_SET_CLONES
#endif

INSTRUCTION_SET_CLONES float logSumOfOne(const float* x) {
  Group<1> group;
  float out;
  group.run(&x, &out);
  return out;
}

INSTRUCTION_SET_CLONES void logSumsOfGroup(const float* const x[GROUP], float out[GROUP]) {
  Group<GROUP> group;
  group.run(x, out);
}

}  // namespace

float guardedSumLogProbs27(const float x[27]) { return logSumOfOne(x); }

void guardedSumLogProbs27(const float (*x)[27], int count, float* out) {
  int k = 0;
  for (; k + GROUP <= count; k += GROUP) {
    const float* group[GROUP] = {x[k], x[k + 1], x[k + 2], x[k + 3]};
    logSumsOfGroup(group, out + k);
  }
  for (; k < count; ++k) out[k] = logSumOfOne(x[k]);
}

}  // namespace KESTO
