#include "kinora/relationship/RelativeCounts.h"

namespace {

/** @return the relationship with the highest LOD, U included; the first in enum order on a tie. */
int bestFitting(const RelationshipScore& score) {
  int best = REL_U;
  for (int r = REL_PO; r < NUM_RELATIONSHIPS; ++r)
    if (score.lod[r] > score.lod[best]) best = r;
  return best;
}

}  // namespace

RelativeCounts RelativeCounts::of(const std::vector<RelationshipScore>& ranked) {
  RelativeCounts counts;
  for (size_t k = 1; k < ranked.size(); ++k) {
    const RelationshipScore& score = ranked[k];
    const int fitting = bestFitting(score);
    if ((fitting == REL_PO || fitting == REL_HSP) && score.lod[REL_HSP] >= MIN_LOD) ++counts.fathersRelatives;
    if (fitting == REL_FS && score.lod[REL_FS] >= MIN_LOD) ++counts.fullSibs;
    if (fitting == REL_O && score.lod[REL_O] >= MIN_LOD) ++counts.offspring;
  }
  return counts;
}
