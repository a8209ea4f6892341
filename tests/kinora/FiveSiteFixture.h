#ifndef TESTS_KINORA_FIVESITEFIXTURE_H
#define TESTS_KINORA_FIVESITEFIXTURE_H

#include <vector>

#include "KinoraTestSupport.h"

namespace kinoratest {

// A mother, her child and four candidates over five sites, with two missing
// loci among the candidates; no two candidates tie.
const int Z = -1;

const Sites FIVE_SITES = {{"0.3", "0.5", "0.2", "0.45", "0.6"}};
const Sample MOTHER = {"M", {{800, 150, 50}, {100, 700, 200}, {50, 250, 700}, {600, 300, 100}, {300, 400, 300}}};
const Sample CHILD = {"C", {{500, 450, 50}, {50, 600, 350}, {100, 800, 100}, {700, 200, 100}, {200, 300, 500}}};
const std::vector<Sample> CANDIDATES = {
    {"F1", {{300, 600, 100}, {20, 300, 680}, {600, 300, 100}, {900, 80, 20}, {100, 200, 700}}},
    {"F2", {{700, 200, 100}, {600, 300, 100}, {200, 200, 600}, {400, 400, 200}, {500, 300, 200}}},
    {"F3", {{100, 200, 700}, {Z, 0, 0}, {330, 330, 340}, {250, 500, 250}, {50, 150, 800}}},
    {"F4", {{450, 450, 100}, {300, 300, 400}, {10, 90, 900}, {Z, 0, 0}, {600, 350, 50}}},
};

/** The mother, the child and the four candidates, in that order. */
inline std::vector<Sample> everyoneOfFiveSites() {
  std::vector<Sample> samples{MOTHER, CHILD};
  samples.insert(samples.end(), CANDIDATES.begin(), CANDIDATES.end());
  return samples;
}

}  // namespace kinoratest

#endif
