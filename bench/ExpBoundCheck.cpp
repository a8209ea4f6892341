// The bound behind KESTO::NON_POSITIVE_EXP_STEPS: runs nonPositiveExp over
// every float d in [NON_POSITIVE_EXP_MIN, 0] (both zeros included) and
// prints the largest distance, in steps between adjacent doubles, from the C
// library's exp(d), with the count of each distance; also the largest error
// of each against e^d taken in long double (64-bit mantissa on x86-64), in
// ulps of the double result. Takes about a minute.
//   usage: bench_exp_bound
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "KESTO/NonPositiveExp.h"

namespace {

std::int64_t bitsOf(double x) {
  std::int64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// |x - exact| in ulps of the double nearest exact.
double errorInUlps(double x, long double exact) {
  double nearest = static_cast<double>(exact);
  double ulp = std::nextafter(nearest, INFINITY) - nearest;
  return static_cast<double>(std::fabs(static_cast<long double>(x) - exact) / ulp);
}

}  // namespace

int main() {
  const int COUNTED = 8;
  long long counts[COUNTED] = {0};
  long long floats = 0;
  std::int64_t largest = 0;
  float largestAt = 0.0f;
  double fastError = 0.0, libraryError = 0.0;
  float d = 0.0f;
  while (true) {
    long double exact = std::exp(static_cast<long double>(d));
    double library = std::exp(static_cast<double>(d));
    double fast = KESTO::nonPositiveExp(static_cast<double>(d));
    std::int64_t distance = bitsOf(fast) - bitsOf(library);
    if (distance < 0) distance = -distance;
    if (distance > largest) {
      largest = distance;
      largestAt = d;
    }
    ++counts[distance < COUNTED - 1 ? distance : COUNTED - 1];
    ++floats;
    double error = errorInUlps(fast, exact);
    if (error > fastError) fastError = error;
    error = errorInUlps(library, exact);
    if (error > libraryError) libraryError = error;
    if (d == 0.0f && !std::signbit(d)) {
      d = -0.0f;
      continue;
    }
    if (d <= KESTO::NON_POSITIVE_EXP_MIN) break;
    d = std::nextafter(d, -INFINITY);
  }
  std::printf("floats checked: %lld, from %g to 0\n", floats, static_cast<double>(KESTO::NON_POSITIVE_EXP_MIN));
  std::printf("largest distance from the C library's exp: %" PRId64 " steps (at d = %a)\n", largest,
              static_cast<double>(largestAt));
  std::printf("floats at distance 0, 1, ..., %d or more:", COUNTED - 1);
  for (long long count : counts) std::printf(" %lld", count);
  std::printf("\nlargest error against e^d in long double: nonPositiveExp %.3f ulp, the C library's exp %.3f ulp\n",
              fastError, libraryError);
  std::printf("NON_POSITIVE_EXP_MEASURED_STEPS in the source: %d\n", KESTO::NON_POSITIVE_EXP_MEASURED_STEPS);
  return largest > KESTO::NON_POSITIVE_EXP_MEASURED_STEPS ? 1 : 0;
}
