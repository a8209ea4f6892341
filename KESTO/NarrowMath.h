#ifndef KESTO_NARROWMATH_H
#define KESTO_NARROWMATH_H

#include <cmath>

namespace KESTO {

/** exp of a single-precision value, computed in double and narrowed back. */
inline float expNarrowed(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }

/** Natural logarithm of a single-precision value, computed in double and narrowed back. */
inline float logNarrowed(float x) { return static_cast<float>(std::log(static_cast<double>(x))); }

}  // namespace KESTO

#endif
