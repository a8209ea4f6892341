/*
 * Turns the collected distances into one summary line through KESTO::SummaryStats, with a fixed
 * text for an empty list.
 */
#include "genoprep/DistanceSummary.h"

#include <sstream>

#include "KESTO/SummaryStats.h"

namespace genoprep {

KESTO::String formatDistanceSummary(const KESTO::Vector<int>& distances) {
  // The empty list returns before SummaryStats is built, so statistics are never taken over no
  // values.
  if (distances.empty()) return "distances: none";
  KESTO::SummaryStats stats(distances);
  std::ostringstream line;
  line << "distances: " << stats.getMean() << " +/- " << stats.getStdDev() << " (" << stats.getMin() << " - "
       << stats.getMax() << ")";
  return line.str();
}

}  // namespace genoprep
