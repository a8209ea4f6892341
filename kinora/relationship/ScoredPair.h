#ifndef KINORA_SCOREDPAIR_H
#define KINORA_SCOREDPAIR_H

#include <cmath>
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
  double motherKey;                    ///< the stated mother's key against the child; NaN without shared sites
  RelativeCounts relatives;
  int candidates;      ///< usable candidates, with data or not
  bool scored = true;  ///< false for a record that names its child as its own mother: all NA

  /** A record that is not scored: no candidate, every value NA. */
  static ScoredPair notScored(const KESTO::String& motherID, const KESTO::String& childID) {
    ScoredPair pair;
    pair.motherID = motherID;
    pair.childID = childID;
    pair.stat = std::nan("");
    pair.deficit = std::nan("");
    pair.motherKey = std::nan("");
    pair.candidates = 0;
    pair.scored = false;
    return pair;
  }
};

#endif
