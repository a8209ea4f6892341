/*
 * Scores candidates against a mother-child pair: setPair precomputes the model's per-site vectors,
 * then score sums each candidate's log ratios over sites informative for both and derives the key.
 */
#include "kinora/relationship/RelationshipScorer.h"

#include <algorithm>
#include <cmath>

#include "kinora/relationship/BatchedLogSums.h"

namespace {

/** Linear entries as doubles; a missing locus is (1, 1, 1). */
void siteLikelihoods(const LinearGenotype& individual, int j, double out[3]) {
  if (individual.isMissing(j)) {
    out[0] = out[1] = out[2] = 1.0;
    return;
  }
  const float* entries = individual.site(j);
  for (int k = 0; k < 3; ++k) out[k] = entries[k];
}

}  // namespace

int RelationshipScore::alternative() const {
  int best = REL_U;
  // PO is never the alternative; U wins ties.
  for (int r = REL_HSP; r < NUM_RELATIONSHIPS; ++r)
    if (lod[r] > lod[best]) best = r;
  return best;
}

void RelationshipScore::computeKey() {
  // Starting at 0, lod[U], keeps the key at most lod[PO]: lods PO 8 and FS 5 give key 3; all
  // rivals negative give key 8.
  double strongest = 0.0;
  for (int r = REL_HSP; r < NUM_RELATIONSHIPS; ++r) strongest = std::max(strongest, lod[r]);
  key = lod[REL_PO] - strongest;
}

RelationshipScorer::RelationshipScorer(const RelationshipModel& model, const std::vector<double>& altFreqs)
    : model(model), altFreqs(altFreqs), batch(logBatch(model.getMistypingRate(), altFreqs)) {}

int RelationshipScorer::logBatch(double mistypingRate, const std::vector<double>& altFreqs) {
  // Zero mistyping or a monomorphic site gives a batch of one. For example, e = 0.01 spans 2
  // orders and rarest 0.05 about 4.2, so floor(250 / 4.2) = 59 ratios per batch, capped by
  // MAX_LOG_BATCH.
  if (!(mistypingRate > 0.0)) return 1;
  double rarest = 0.5;
  for (double q : altFreqs) rarest = std::min(rarest, std::min(q, 1.0 - q));
  if (!(rarest > 0.0)) return 1;
  // Decimal orders of magnitude one ratio may span either way; a product
  // stays within 10^+-250.
  double orders = std::max(-std::log10(mistypingRate), std::log10(2.0 / (rarest * rarest * rarest)));
  orders = std::max(orders, 1.0);
  return static_cast<int>(std::max(1.0, std::min<double>(MAX_LOG_BATCH, std::floor(250.0 / orders))));
}

void RelationshipScorer::setPair(const LinearGenotype& mother, const LinearGenotype& child) {
  const int numSites = getNumSites();
  vectors.resize(3 * NUM_RELATIONSHIPS * static_cast<size_t>(numSites));
  informative.assign(numSites, 0);
  double laws[NUM_RELATIONSHIPS][27];
  double m[3], c[3];
  for (int j = 0; j < numSites; ++j) {
    // Sites with both loci missing stay uninformative and their vectors are not rewritten; score
    // skips them.
    if (mother.isMissing(j) && child.isMissing(j)) continue;
    informative[j] = 1;
    model.jointLaws(altFreqs[j], laws);
    siteLikelihoods(mother, j, m);
    siteLikelihoods(child, j, c);
    RelationshipModel::pairSiteVectors(laws, m, c, &vectors[3 * NUM_RELATIONSHIPS * static_cast<size_t>(j)]);
  }
}

void RelationshipScorer::score(const LinearGenotype& candidate, RelationshipScore& score) const {
  const int numSites = getNumSites();
  const int numRatios = NUM_RELATIONSHIPS - 1;
  BatchedLogSums<numRatios> sums(batch);
  int sites = 0;
  const float* entries = candidate.data();
  for (int j = 0; j < numSites; ++j) {
    const float* f = entries + 3 * static_cast<size_t>(j);
    // A NaN first entry marks a missing candidate locus; sites counts only the sites actually
    // summed.
    if (std::isnan(f[0]) || !informative[j]) continue;
    double ratios[numRatios];
    RelationshipModel::candidateRatios(siteVectors(j), f, ratios);
    sums.add(ratios);
    ++sites;
  }
  double lod[numRatios];
  sums.finish(lod);
  score.lod[REL_U] = 0.0;
  for (int r = 0; r < numRatios; ++r) score.lod[r + 1] = lod[r];
  score.sites = sites;
  score.computeKey();
}
