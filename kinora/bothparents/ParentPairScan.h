#ifndef KINORA_PARENTPAIRSCAN_H
#define KINORA_PARENTPAIRSCAN_H

#include <cstdint>
#include <vector>

#include "KESTO/WorkerPool.h"
#include "kinora/bothparents/CandidatePairs.h"
#include "kinora/scoring/JointScorer.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "model/Locus.h"
#include "model/Population.h"

/**
 * Scores every candidate pair of parents of one child at once. At a site
 * with k distinct values a pair's site score depends only on the two
 * candidates' values, so the k * k combinations are evaluated with the site
 * kernel and each pair adds its entry; every pair's total still grows site
 * by site in site order, so the result equals ParentPairScorer's bit for bit.
 * Sites go in blocks: first the block's tables, then the pairs, each step
 * shared among the threads of a pool.
 */
class ParentPairScan {
public:
  /** The population, scorer, codes and pairs must outlive the scan. */
  ParentPairScan(const JointScorer& scorer, const Population& population, const SiteValueCodes& codes,
                 const CandidatePairs& pairs, bool useMissingParent);

  /**
   * @param child   the child's loci in the log scale, one per site
   * @param totals  set to the sum of each pair's site scores over its usable sites
   * @param counts  set to each pair's number of usable sites
   * @param pool    the threads that share the work; the result does not depend on their number
   */
  void scan(const Locus* child, float* totals, int* counts, KESTO::WorkerPool& pool);

private:
  void buildPresence();
  void shareRows(int numShares);
  void countUsableSites(const Locus* child, int* counts, int firstRow, int endRow) const;
  void planBlock(const Locus* child, int begin, int end);
  void fillTables(const Locus* child, size_t begin, size_t end);
  /** Sets used[c] for every code c that one of members holds at site (c < 64). */
  void markCodes(int site, const std::vector<int>& members, bool used[64]) const;
  void addBlock(const Locus* child, float* totals, int firstRow, int endRow) const;
  void addTableSite(int site, const float* table, float* totals, int firstRow, int endRow) const;
  void addDirectSite(int site, const Locus& child, float* totals, int firstRow, int endRow) const;
  bool usesTable(int site) const;
  const float* valueOf(int site, int code) const;

  const JointScorer& scorer;
  const SiteValueCodes& codes;
  const CandidatePairs& pairs;
  bool useMissingParent;
  int numSites;
  std::vector<const Locus*> loci;       ///< each individual's loci
  std::vector<std::uint64_t> presence;  ///< per individual, one bit per site with data
  std::vector<int> rowShares;           ///< first row of each share of the pairs, then the end
  std::vector<int> firstMembers;        ///< individuals that are the first member of some pair
  std::vector<int> secondMembers;       ///< individuals that are the second member of some pair
  // The current block: its sites with child data, and where each one's table starts (-1: direct).
  std::vector<int> blockSites;
  std::vector<long> tableStart;
  std::vector<float> tables;
};

#endif
