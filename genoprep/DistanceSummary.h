#ifndef GENOPREP_DISTANCESUMMARY_H
#define GENOPREP_DISTANCESUMMARY_H

#include "KESTO/String.h"
#include "KESTO/Vector.h"

namespace genoprep {

/**
 * @return "distances: mean +/- sd (min - max)" over the distances between
 * neighbouring kept sites, numbers in the default stream notation, or
 * "distances: none" when no distance was collected.
 */
KESTO::String formatDistanceSummary(const KESTO::Vector<int>& distances);

}  // namespace genoprep

#endif
