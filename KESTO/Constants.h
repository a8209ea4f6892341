#ifndef KESTO_CONSTANTS_H
#define KESTO_CONSTANTS_H

#include <limits>

namespace KESTO {

/** log 0: the value of every entry of a missing locus. */
constexpr double NEGATIVE_INFINITY = -std::numeric_limits<double>::infinity();
constexpr double POSITIVE_INFINITY = std::numeric_limits<double>::infinity();
constexpr double LOG_0 = NEGATIVE_INFINITY;

}  // namespace KESTO

#endif
