/*
 * Runs every gathered site's log-sum in one call, then folds the scores into a total or stores
 * each at its destination, in the order added.
 */
#include "kinora/scoring/SiteScoreBatch.h"

#include "KESTO/GuardedSumLogProbs.h"

void SiteScoreBatch::score() { KESTO::guardedSumLogProbs27(terms, count, scores); }

float SiteScoreBatch::addTo(float total) {
  score();
  for (int k = 0; k < count; ++k) total = total + scores[k];
  count = 0;
  return total;
}

void SiteScoreBatch::writeScores() {
  score();
  for (int k = 0; k < count; ++k) *destinations[k] = scores[k];
  count = 0;
}
