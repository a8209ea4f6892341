#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "KESTO/NonPositiveExp.h"

namespace {

std::int64_t bitsOf(double x) {
  std::int64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Steps between adjacent doubles from the C library's exp.
std::int64_t stepsFromLibrary(float d) {
  std::int64_t distance =
      bitsOf(KESTO::nonPositiveExp(static_cast<double>(d))) - bitsOf(std::exp(static_cast<double>(d)));
  return distance < 0 ? -distance : distance;
}

// The arguments where the range reduction changes k, (k + 1/2) ln 2, and the
// floats on either side: the reduced argument is largest there.
std::vector<float> intervalBoundaries() {
  std::vector<float> edges;
  for (int k = 0; (k + 0.5) * std::log(2.0) < 700.0; ++k) {
    float edge = static_cast<float>(-(k + 0.5) * std::log(2.0));
    edges.push_back(edge);
    edges.push_back(std::nextafter(edge, 0.0f));
    edges.push_back(std::nextafter(edge, -INFINITY));
  }
  return edges;
}

}  // namespace

// The exhaustive check over every float is bench/ExpBoundCheck.cpp; this
// samples it, so that a change to the polynomial or the reduction that
// breaks the bound the exact log-sum relies on fails here.
TEST(NonPositiveExp, WithinTheBoundOfTheLogSumOnSampledArguments) {
  std::mt19937 generator(20231);
  std::uniform_real_distribution<float> uniform(KESTO::NON_POSITIVE_EXP_MIN, 0.0f);
  // Uniform bit patterns reach the small magnitudes that uniform values miss.
  const std::uint32_t minBits = 0x80000000u;
  std::uint32_t maxBits;
  float min = KESTO::NON_POSITIVE_EXP_MIN;
  std::memcpy(&maxBits, &min, sizeof maxBits);
  std::uniform_int_distribution<std::uint32_t> patterns(minBits, maxBits);
  std::int64_t worst = 0;
  for (int i = 0; i < 2000000; ++i) {
    float d = uniform(generator);
    std::uint32_t bits = patterns(generator);
    float e;
    std::memcpy(&e, &bits, sizeof e);
    std::int64_t steps = std::max(stepsFromLibrary(d), stepsFromLibrary(e));
    if (steps > worst) worst = steps;
  }
  EXPECT_LE(worst, KESTO::NON_POSITIVE_EXP_STEPS);
}

TEST(NonPositiveExp, WithinTheBoundAtTheEdges) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float smallest = std::numeric_limits<float>::min();
  std::vector<float> edges = {0.0f,      -0.0f, -tiny, -smallest, -1e-20f, -0x1p-25f,
                              -0x1p-24f, -0.5f, -1.0f, -699.999f, -700.0f};
  std::vector<float> boundaries = intervalBoundaries();
  edges.insert(edges.end(), boundaries.begin(), boundaries.end());
  for (float d : edges) EXPECT_LE(stepsFromLibrary(d), KESTO::NON_POSITIVE_EXP_STEPS) << "d = " << d;
}

// The exact log-sum takes the largest term's exponential as exactly 1.
TEST(NonPositiveExp, ZerosGiveExactlyOne) {
  EXPECT_EQ(bitsOf(KESTO::nonPositiveExp(0.0)), bitsOf(1.0));
  EXPECT_EQ(bitsOf(KESTO::nonPositiveExp(-0.0)), bitsOf(1.0));
}
