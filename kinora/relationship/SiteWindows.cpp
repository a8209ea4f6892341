/*
 * Gives each site a window index by cutting each run of increasing positions into near-equal
 * parts.
 */
#include "kinora/relationship/SiteWindows.h"

#include <algorithm>
#include <cmath>

SiteWindows::SiteWindows(const std::vector<int>& positions) : window(positions.size()) {
  const int numSites = static_cast<int>(positions.size());
  const double size = std::max<double>(MIN_SITES, std::ceil(static_cast<double>(numSites) / TARGET_WINDOWS));
  int start = 0;
  while (start < numSites) {
    int end = start + 1;
    while (end < numSites && positions[end] > positions[end - 1]) ++end;
    const int sites = end - start;
    // Example: 3000 sites in one run give a size of 100 and 30 windows; a run of 149 sites at size
    // 100 gives one window, and a run of 150 gives two.
    const int parts = std::max(1, static_cast<int>(std::lround(sites / size)));
    for (int j = start; j < end; ++j)
      window[j] = numWindows + static_cast<int>(static_cast<long long>(j - start) * parts / sites);
    numWindows += parts;
    start = end;
  }
}
