#ifndef KINORA_SITEVALUECODES_H
#define KINORA_SITEVALUECODES_H

#include <cstdint>
#include <vector>

#include "KESTO/WorkerPool.h"
#include "kinora/scoring/LinearGenotype.h"
#include "model/Population.h"

/**
 * The distinct locus values of each site of a log-scale population, and the
 * code of the value every individual holds there. Two loci share a code when
 * their three entries are equal bit for bit; every missing locus has the
 * code MISSING. At low read depth a site holds a handful of distinct values,
 * so whatever depends only on a site and a value can be computed once per
 * value and looked up by code.
 *
 * A site with more distinct values than the codes hold is left uncoded:
 * callers evaluate its loci directly. Codes are stored site-major, two bytes
 * per individual and site.
 */
class SiteValueCodes {
public:
  typedef uint16_t Code;
  static constexpr Code MISSING = 0;
  /** Largest number of values per site, MISSING included. */
  static constexpr int MAX_VALUES = 65536;

  /**
   * Codes loci 0 .. numSites - 1 of every individual (each must have that
   * many loci). The sites are shared out over the threads of pool.
   * @param maxValues  sites with more distinct values than this, MISSING
   *                   counted, are left uncoded (2 .. MAX_VALUES)
   */
  SiteValueCodes(const Population& population, int numSites, KESTO::WorkerPool& pool, int maxValues = MAX_VALUES);
  /**
   * The same for linear-scale loci (the relationship mode's): a locus is
   * missing when LinearGenotype::isMissing says so, and MISSING's value is
   * three NaNs.
   */
  SiteValueCodes(const std::vector<LinearGenotype>& individuals, int numSites, KESTO::WorkerPool& pool,
                 int maxValues = MAX_VALUES);

  int getNumIndividuals() const { return numIndividuals; }
  int getNumSites() const { return numSites; }

  /** @return whether the site's loci have codes; false when it has too many distinct values. */
  bool isCoded(int site) const { return valueStart[site + 1] > valueStart[site]; }
  /** @return the number of codes of a coded site, MISSING included; 0 for an uncoded site. */
  int getNumValues(int site) const { return static_cast<int>(valueStart[site + 1] - valueStart[site]); }
  /** @return the code of individual's locus at site (coded sites only). */
  Code getCode(int individual, int site) const {
    return codes[static_cast<size_t>(site) * numIndividuals + individual];
  }
  /** @return the codes of every individual at site, in population order. */
  const Code* getSiteCodes(int site) const { return &codes[static_cast<size_t>(site) * numIndividuals]; }
  /** @return the three entries of value code at site (for MISSING: negative infinity on the log scale, NaN on the linear one). */
  const float* getValue(int site, Code code) const { return &values[3 * (valueStart[site] + code)]; }
  /**
   * @return the position of value (site, code) in a flat table of every
   * site's values: values of site j occupy getValueOffset(j, 0) ..
   * getValueOffset(j, 0) + getNumValues(j) - 1.
   */
  size_t getValueOffset(int site, Code code) const { return valueStart[site] + code; }
  /** @return the size of that flat table. */
  size_t getTotalValues() const { return valueStart[numSites]; }

private:
  struct SiteBlock;
  template <class Loci>
  void build(const Loci& loci, KESTO::WorkerPool& pool, int maxValues);
  template <class Loci>
  void codeBlock(const Loci& loci, int firstSite, int endSite, int maxValues, SiteBlock& block);

  int numIndividuals;
  int numSites;
  std::vector<Code> codes;
  std::vector<size_t> valueStart;  ///< numSites + 1 offsets into values / 3
  std::vector<float> values;       ///< three entries per value
};

#endif
