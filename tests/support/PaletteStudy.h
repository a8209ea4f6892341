#ifndef TESTS_SUPPORT_PALETTESTUDY_H
#define TESTS_SUPPORT_PALETTESTUDY_H

#include <random>
#include <vector>

#include "kinora/scoring/LinearGenotype.h"

namespace testsupport {

/**
 * Linear-scale loci from a small palette per site (1 to 6 values), so that
 * values repeat as at low depth. The palette holds loci whose 0/0 entry is
 * 0 (data for the relationship mode) and a -0 entry; about one locus in
 * eight is missing, and at every 17th site the mother and the child both
 * are, so the site is uninformative. Individuals 0 and 1 are mother and
 * child.
 */
struct PaletteStudy {
  std::vector<LinearGenotype> individuals;
  std::vector<double> altFreqs;

  PaletteStudy(int numIndividuals, int numSites, unsigned seed) {
    const int paletteSize = 6;
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> perMille(0, 1000);
    std::vector<float> palette(3 * static_cast<size_t>(numSites) * paletteSize);
    for (int j = 0; j < numSites; ++j) {
      altFreqs.push_back(0.02 + 0.96 * perMille(generator) / 1000.0);
      for (int v = 0; v < paletteSize; ++v) {
        float* entries = &palette[3 * (static_cast<size_t>(j) * paletteSize + v)];
        int a = perMille(generator), b = perMille(generator) % (1001 - a);
        entries[0] = v == 1 ? 0.0f : a / 1000.0f;
        entries[1] = v == 2 ? -0.0f : b / 1000.0f;
        entries[2] = (1000 - a - b + 1) / 1000.0f;
      }
    }
    for (int i = 0; i < numIndividuals; ++i) {
      individuals.emplace_back(numSites);
      for (int j = 0; j < numSites; ++j) {
        if (generator() % 8 == 0 || (i < 2 && j % 17 == 0)) continue;  // missing
        const float* entries = &palette[3 * (static_cast<size_t>(j) * paletteSize + generator() % (1 + j % 6))];
        individuals.back().set(j, entries[0], entries[1], entries[2]);
      }
    }
  }
};

}  // namespace testsupport

#endif
