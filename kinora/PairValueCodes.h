#ifndef KINORA_PAIRVALUECODES_H
#define KINORA_PAIRVALUECODES_H

#include <cstdint>
#include <vector>

#include "model/Population.h"

/**
 * Every individual's locus value at every site as a small code: individuals
 * whose log-scale entries are bitwise equal share a code, and a missing locus
 * has the code 0. Stored site by site, one byte per individual-site. A site
 * with more distinct values than the codes hold has no codes (hasCodes is
 * false); its users evaluate the loci directly there.
 */
class PairValueCodes {
public:
  static constexpr int MISSING = 0;

  PairValueCodes() : numIndividuals(0), numSites(0) {}
  /**
   * @param maxValues  largest number of codes a site may use, missing
   *                   included; 2 to 256 (smaller only to test the fallback)
   */
  PairValueCodes(const Population& population, int numSites, int maxValues = 256);

  int getNumSites() const { return numSites; }
  bool hasCodes(int site) const { return valueCounts[site] > 0; }
  /** @return the number of codes of site (missing included); 0 without codes. */
  int numValues(int site) const { return valueCounts[site]; }
  /** @return the code of every individual at site, in population order. */
  const std::uint8_t* codes(int site) const { return &codeTable[static_cast<size_t>(site) * numIndividuals]; }
  /** @return the three entries of value code at site (code > 0). */
  const float* entries(int site, int code) const { return &values[valueStart[site] + 3 * static_cast<size_t>(code)]; }

private:
  void codeSite(const Population& population, int site, int maxValues);

  int numIndividuals;
  int numSites;
  std::vector<std::uint8_t> codeTable;
  std::vector<int> valueCounts;
  std::vector<size_t> valueStart;
  std::vector<float> values;  ///< three entries per code; code 0's are unused
};

#endif
