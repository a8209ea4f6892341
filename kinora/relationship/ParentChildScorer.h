#ifndef KINORA_PARENTCHILDSCORER_H
#define KINORA_PARENTCHILDSCORER_H

#include <vector>

#include "kinora/relationship/ParentChildModel.h"
#include "kinora/scoring/LinearGenotype.h"

/** How a parent-child relationship fits two individuals, against the other pairwise ones. */
struct ParentChildScore {
  double lod[NUM_PAIRWISE] = {};  ///< LOD_R against "unrelated"; lod[PW_U] is 0
  double key = 0.0;               ///< LOD_PO - max(0, LOD_FS, LOD_2nd)
  int sites = 0;                  ///< sites where both have data

  /** @return the best-fitting relationship other than PO (U on a tie with 0). */
  int alternative() const;
};

/**
 * Scores a stated parent against a child with the pairwise laws of
 * ParentChildModel. The laws of every site are built once, in the
 * constructor, so a pair costs 36 multiply-adds per site where both have data
 * and a logarithm per relationship every few sites; a call allocates nothing.
 */
class ParentChildScorer {
public:
  /** @param altFreqs ALT allele frequency of each site */
  ParentChildScorer(const ParentChildModel& model, const std::vector<double>& altFreqs);

  int getNumSites() const { return numSites; }

  /**
   * Sums, over the sites where both loci have data, log(u_R / u_U) with
   * u_R = sum over a, c of parent[a] child[c] P_R(a, c). Both must have
   * getNumSites() sites; a site where either is missing adds exactly 0.
   */
  void score(const LinearGenotype& parent, const LinearGenotype& child, ParentChildScore& out) const;

private:
  static constexpr int LAW_VALUES = NUM_PAIRWISE * 9;
  int numSites;
  int batch;                 // ratios multiplied before one logarithm
  std::vector<double> laws;  ///< LAW_VALUES per site: P_R(a, c) at R*9 + a*3 + c
};

#endif
