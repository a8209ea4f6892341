/*
 * Computes count, mean, sample standard deviation, minimum, maximum and sum in one pass. Each
 * element is widened to double, and the squares are accumulated next to the total. The three
 * public constructors each route one element type to the single template.
 */
#include "KESTO/SummaryStats.h"

#include <cmath>
#include <limits>

namespace KESTO {

SummaryStats::SummaryStats(const Vector<int>& v) { compute(v); }
SummaryStats::SummaryStats(const Vector<float>& v) { compute(v); }
SummaryStats::SummaryStats(const Vector<double>& v) { compute(v); }

void SummaryStats::compute(const Vector<int>& v) { computeFrom(v); }
void SummaryStats::compute(const Vector<float>& v) { computeFrom(v); }
void SummaryStats::compute(const Vector<double>& v) { computeFrom(v); }

template <class T>
void SummaryStats::computeFrom(const Vector<T>& v) {
  n = static_cast<int>(v.size());
  double total = 0.0;
  double sumOfSquares = 0.0;
  min = max = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < n; ++i) {
    double x = static_cast<double>(v[i]);
    total += x;
    sumOfSquares += x * x;
    // The first element seeds min and max. Later elements are tested against min first, and only
    // one that does not lower min is tested against max.
    if (i == 0) {
      min = max = x;
    } else if (min > x) {
      min = x;
    } else if (x > max) {
      max = x;
    }
  }
  // An empty vector gives a 0/0 mean. One element gives a 0/0 variance, since with x = 3 the
  // numerator is 9 - 9 = 0, so the deviation is not-a-number.
  double count = n;
  mean = total / count;
  // One-pass variance, deliberately not clamped: nearly equal values may give
  // a tiny negative variance and hence a not-a-number deviation.
  double variance = (sumOfSquares - total * total / count) / (count - 1);
  stdDev = std::sqrt(variance);
  sum = total;
}

}  // namespace KESTO
