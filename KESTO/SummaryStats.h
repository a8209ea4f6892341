#ifndef KESTO_SUMMARYSTATS_H
#define KESTO_SUMMARYSTATS_H

#include "KESTO/Vector.h"

namespace KESTO {

/**
 * One-pass summary of a vector: count, mean, sample standard deviation
 * (divisor N - 1, not clamped), minimum, maximum and sum. The minimum and
 * maximum of an empty vector are not-a-number.
 */
class SummaryStats {
public:
  explicit SummaryStats(const Vector<int>& v);
  explicit SummaryStats(const Vector<float>& v);
  explicit SummaryStats(const Vector<double>& v);

  int getN() const { return n; }
  double getMean() const { return mean; }
  double getStdDev() const { return stdDev; }
  double getVar() const { return stdDev * stdDev; }
  double getMin() const { return min; }
  double getMax() const { return max; }
  double getSum() const { return sum; }

private:
  void compute(const Vector<int>& v);
  void compute(const Vector<float>& v);
  void compute(const Vector<double>& v);
  template <class T>
  void computeFrom(const Vector<T>& v);

  int n;
  double mean;
  double stdDev;
  double min;
  double max;
  double sum;
};

}  // namespace KESTO

#endif
