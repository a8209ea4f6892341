/*
 * Gives each individual at each site a one-byte code for its locus triple, storing each distinct
 * triple of a site once in values from valueStart. codeSite reserves slot 0 of a site as three
 * zeros, so real codes start at 1, and codeTable's default MISSING stays on missing loci. A site
 * with more distinct triples than codes allow gets valueCounts 0.
 */
#include "kinora/PairValueCodes.h"

#include <cstring>
#include <stdexcept>

PairValueCodes::PairValueCodes(const Population& population, int numSites, int maxValues)
    : numIndividuals(population.size()),
      numSites(numSites),
      codeTable(static_cast<size_t>(numSites) * population.size(), MISSING),
      valueCounts(numSites, 0),
      valueStart(numSites, 0) {
  // The upper bound of 256 keeps every code up to 255 within a byte.
  if (maxValues < 2 || maxValues > 256) throw std::invalid_argument("PairValueCodes: maxValues outside 2..256");
  for (int j = 0; j < numSites; ++j) codeSite(population, j, maxValues);
}

void PairValueCodes::codeSite(const Population& population, int site, int maxValues) {
  size_t start = values.size();
  valueStart[site] = start;
  values.insert(values.end(), 3, 0.0f);
  int count = 1;
  std::uint8_t* siteCodes = &codeTable[static_cast<size_t>(site) * numIndividuals];
  for (int i = 0; i < numIndividuals; ++i) {
    const Locus& locus = population[i]->getGenotype()[site];
    if (locus.isMissing()) continue;
    const float entries[3] = {locus[0], locus[1], locus[2]};
    int code = 1;
    // memcmp compares bit patterns, so 0.0 and -0.0 get different codes.
    while (code < count && std::memcmp(&values[start + 3 * static_cast<size_t>(code)], entries, sizeof entries) != 0)
      ++code;
    if (code == count) {
      // With maxValues 4, codes 1 to 3 exist; a fourth distinct triple gives up coding the site.
      if (count == maxValues) {
        values.resize(start);
        valueStart[site] = 0;
        valueCounts[site] = 0;
        return;
      }
      values.insert(values.end(), entries, entries + 3);
      ++count;
    }
    siteCodes[i] = static_cast<std::uint8_t>(code);
  }
  valueCounts[site] = count;
}
