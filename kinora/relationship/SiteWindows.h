#ifndef KINORA_SITEWINDOWS_H
#define KINORA_SITEWINDOWS_H

#include <vector>

/**
 * The sites cut into windows along the loci line's positions: about
 * TARGET_WINDOWS windows of equal site counts (fewer when the sites are
 * few, so that a window holds about MIN_SITES or more), never across a
 * chromosome break (a position not greater than the one before). Each
 * chromosome gets its share of the windows, at least one.
 */
class SiteWindows {
public:
  static constexpr int TARGET_WINDOWS = 30;
  static constexpr int MIN_SITES = 50;

  explicit SiteWindows(const std::vector<int>& positions);

  int count() const { return numWindows; }
  int windowOf(int site) const { return window[site]; }

private:
  std::vector<int> window;
  int numWindows = 0;
};

#endif
