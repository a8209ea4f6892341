#ifndef KINORA_PARENTSLODSCAN_H
#define KINORA_PARENTSLODSCAN_H

#include <vector>

#include "KESTO/WorkerPool.h"
#include "kinora/bothparents/CandidatePairs.h"
#include "kinora/parentpairs/PairHypothesisScorer.h"
#include "kinora/scoring/LinearGenotype.h"
#include "kinora/scoring/SiteValueCodes.h"

/**
 * LOD_parents of every candidate pair of one child at once. At a coded site
 * a pair's ratio depends only on the two candidates' values, so the ratios
 * of every combination of values are evaluated once per child and site
 * (PairHypothesisScorer::parentsRatio, the same arguments as the scorer's)
 * and each pair multiplies its entry into its product. The products are
 * brought back to range after the same batches of sites as the scorer's, so
 * every LOD_parents equals PairHypothesisScorer::score's bit for bit.
 */
class ParentsLodScan {
public:
  /** Sites with more codes than this are evaluated pair by pair. */
  static constexpr int MAX_TABLE_VALUES = 64;

  /** codes were built from individuals; all three must outlive the scan. */
  ParentsLodScan(const SiteValueCodes& codes, const std::vector<LinearGenotype>& individuals,
                 const CandidatePairs& pairs);

  /**
   * @param scorer      set to the child
   * @param lodParents  set to each pair's LOD_parents
   * @param sites       set to each pair's number of sites used
   * @param singles     set to each individual's PairHypothesisScorer::singleParentLod
   */
  void scan(const PairHypothesisScorer& scorer, double* lodParents, int* sites, double* singles,
            KESTO::WorkerPool& pool);

private:
  void shareRows(int numShares);
  void fillTables(const PairHypothesisScorer& scorer, int first, int end);
  void multiplyRows(const PairHypothesisScorer& scorer, int firstRow, int endRow, int first, int end, int* sites);
  void multiplyTableSite(int site, const double* table, int numValues, int row, int* sites);
  void multiplyDirectSite(const PairHypothesisScorer& scorer, int k, int row, int* sites);
  void multiplySingles(const PairHypothesisScorer& scorer, int first, int end);

  const SiteValueCodes& codes;
  const std::vector<LinearGenotype>& individuals;
  const CandidatePairs& pairs;
  std::vector<ScaledProduct> products;
  std::vector<ScaledProduct> singleProducts;  ///< per individual, as the single parent
  std::vector<int> rowShares;                 ///< first row of each share of the pairs, then the end
  std::vector<long> tableStart;  ///< per informative site of the block: where its table starts, -1 when direct
  std::vector<double> tables;
  std::vector<double>
      singleTables;  ///< per informative site of the block with a table: each code's single-parent ratio
};

#endif
