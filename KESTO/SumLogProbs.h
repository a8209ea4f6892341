#ifndef KESTO_SUMLOGPROBS_H
#define KESTO_SUMLOGPROBS_H

#include <cmath>

#include "KESTO/Array1D.h"
#include "KESTO/Constants.h"
#include "KESTO/Vector.h"

namespace KESTO {

/**
 * log(sum(exp(x_i))) relative to the largest element. Infinite and
 * not-a-number elements add nothing; a single element is returned as it is;
 * an empty input, or a largest element that is not finite, gives -infinity.
 * Each exponential and its addition are done in double and narrowed to T.
 */
template <class T>
T sumLogProbs(const T* x, int n) {
  if (n == 1) return x[0];
  if (n == 0) return static_cast<T>(NEGATIVE_INFINITY);
  T max = x[0];
  for (int i = 1; i < n; ++i)
    if (x[i] > max) max = x[i];
  if (!std::isfinite(max)) return static_cast<T>(NEGATIVE_INFINITY);
  T sum = 0;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(x[i])) continue;
    T d = x[i] - max;
    sum = static_cast<T>(std::exp(static_cast<double>(d)) + static_cast<double>(sum));
  }
  return static_cast<T>(std::log(static_cast<double>(sum)) + static_cast<double>(max));
}

template <class T>
T sumLogProbs(const Vector<T>& v) {
  return sumLogProbs(v.data(), static_cast<int>(v.size()));
}

template <class T>
T sumLogProbs(const Array1D<T>& a) {
  return sumLogProbs(a.data(), a.getSize());
}

}  // namespace KESTO

#endif
