#ifndef KINORA_RELATIVECOUNTS_H
#define KINORA_RELATIVECOUNTS_H

#include <vector>

#include "kinora/relationship/RelationshipScorer.h"

/**
 * How many close relatives of a real pair are among its candidates, read
 * from their scores: the candidates other than the best whose best-fitting
 * relationship is PO or HSp with LOD_HSp >= MIN_LOD (relatives of the
 * father), FS with LOD_FS >= MIN_LOD (full sibs) and O with LOD_O >= MIN_LOD
 * (offspring of the child). The calibration plants as many in its
 * pseudo-pairs.
 */
struct RelativeCounts {
  static constexpr double MIN_LOD = 3.0;

  int fathersRelatives = 0;
  int fullSibs = 0;
  int offspring = 0;

  /** @param ranked a pair's candidates, best first */
  static RelativeCounts of(const std::vector<RelationshipScore>& ranked);
};

#endif
