/*
 * Gathers what the relationship modes read: each member's genotype in linear form, the reader's
 * site positions, and each site's ALT frequency, estimated by EM over all members from a start of
 * one minus the context's reference frequency.
 */
#include "kinora/relationship/LinearStudy.h"

#include <algorithm>

#include "kinora/relationship/AlleleFrequencyEM.h"

void LinearStudy::load(RunContext& context, KinReader& reader) {
  Population& population = context.getPopulation();
  members.clear();
  members.reserve(population.size());
  for (int i = 0; i < population.size(); ++i)
    members.push_back(LinearGenotype::fromLinear(population[i]->getGenotype()));
  const KESTO::Vector<float>& refFreqs = context.getRefFreqs();
  std::vector<double> start(refFreqs.size());
  for (size_t j = 0; j < refFreqs.size(); ++j) start[j] = 1.0 - static_cast<double>(refFreqs[j]);
  altFreqs.resize(start.size());
  const int numSites = static_cast<int>(start.size());
  const KESTO::Vector<int>& readerPositions = reader.getPositions();
  positions.assign(readerPositions.begin(), readerPositions.end());
  const int sitesPerTask = 1024;
  // Sites go to workers in blocks: 2500 sites give (2500 + 1023) / 1024 = 3 tasks, the last
  // covering sites 2048 to 2499, and each task writes only its own entries of altFreqs.
  context.workers().forEach((numSites + sitesPerTask - 1) / sitesPerTask, [&](int t) {
    for (int j = t * sitesPerTask; j < std::min(numSites, (t + 1) * sitesPerTask); ++j)
      altFreqs[j] = AlleleFrequencyEM::estimateSite(members, j, start[j]);
  });
}
