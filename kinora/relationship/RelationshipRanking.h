#ifndef KINORA_RELATIONSHIPRANKING_H
#define KINORA_RELATIONSHIPRANKING_H

#include <vector>

#include "kinora/relationship/RelationshipScorer.h"

/** Orders a pair's candidates by key and gives the pair's statistic. */
class RelationshipRanking {
public:
  /** Sorts by descending key; equal keys by ascending candidate index, so
   *  the order never depends on anything but the scores. */
  static void rank(std::vector<RelationshipScore>& scores);

  /**
   * @return min(key of the best, key of the best - key of the runner-up),
   *         the key of the best when it has no runner-up, NaN without candidates
   */
  static double statistic(const std::vector<RelationshipScore>& ranked);
};

#endif
