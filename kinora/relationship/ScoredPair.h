#ifndef KINORA_SCOREDPAIR_H
#define KINORA_SCOREDPAIR_H

#include <vector>

#include "KESTO/String.h"
#include "kinora/relationship/RelationshipScorer.h"
#include "kinora/relationship/RelativeCounts.h"

/** What the relationship mode keeps of a real pair between scoring it and writing its lines. */
struct ScoredPair {
  KESTO::String motherID;
  KESTO::String childID;
  std::vector<RelationshipScore> top;  ///< the best candidates (as many as the lines need), best first
  double stat;                         ///< the pair's statistic; NaN without candidates
  double deficit;                      ///< the best candidate's window deficit; NaN without candidates
  RelativeCounts relatives;
  int candidates;  ///< usable candidates, with data or not
};

#endif
