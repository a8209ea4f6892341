/*
 * Sorts a pair's scores and reduces them to one statistic.
 */
#include "kinora/relationship/RelationshipRanking.h"

#include <algorithm>
#include <cmath>

void RelationshipRanking::rank(std::vector<RelationshipScore>& scores) {
  std::sort(scores.begin(), scores.end(), [](const RelationshipScore& x, const RelationshipScore& y) {
    if (x.key != y.key) return x.key > y.key;
    return x.candidate < y.candidate;
  });
}

double RelationshipRanking::statistic(const std::vector<RelationshipScore>& ranked) {
  if (ranked.empty()) return std::nan("");
  const double best = ranked[0].key;
  if (ranked.size() == 1) return best;
  // Keys 5 and 2 give min(5, 3) = 3; keys 5 and -1 give 5.
  return std::min(best, best - ranked[1].key);
}
