/*
 * Scores many candidates of one pair by sharing the work per distinct value. scoreCandidates first
 * decides whether direct scoring is cheaper. Otherwise it collects the informative sites, fills
 * ratios with six ratios per coded value of each such site, and only then accumulates each
 * candidate's products from those ratios, or from a direct evaluation at uncoded sites.
 * informativeSites and ratios are rebuilt on each call and only read by the accumulating tasks.
 */
#include "kinora/SharedRelationshipScorer.h"

#include <algorithm>
#include <cmath>

#include "KESTO/InternalError.h"

namespace {

// One ratio per relationship other than U, which is the reference of every ratio.
const int NUM_RATIOS = NUM_RELATIONSHIPS - 1;
// Informative sites per task when the value ratios are filled over the pool.
const int SITES_PER_TASK = 256;
const int MIN_CANDIDATES_PER_TASK = 16;
// A block of sites is run through a group of candidates at a time, each
// candidate's products held in registers: the codes and ratios of the block
// stay in cache while the group passes over them.
const int SITES_PER_BLOCK = 128;
const int CANDIDATES_PER_GROUP = 32;

/** What RelationshipScorer::score keeps of one candidate while it passes the sites. */
struct Progress {
  // The running product of the ratios since the last logarithm, with the sum of the logarithms
  // taken so far beside it; batched counts the sites in the current product, and sites counts
  // every site used.
  double product[NUM_RATIOS];
  double lod[NUM_RATIOS];
  int batched;
  int sites;
};

}  // namespace

SharedRelationshipScorer::SharedRelationshipScorer(const SiteValueCodes& codes,
                                                   const std::vector<LinearGenotype>& individuals)
    : codes(codes), individuals(individuals) {
  if (codes.getNumIndividuals() != static_cast<int>(individuals.size())) INTERNAL_ERROR("SharedRelationshipScorer");
  // One slot of six per value of every site, set to 1.0; valueRatios starts at code 1, so code 0's
  // slot is never written.
  ratios.assign(NUM_RATIOS * codes.getTotalValues(), 1.0);
}

// Example: 50 candidates over 2,000 sites cost 100,000 direct evaluations; if the codes hold
// 150,000 values in all, the candidates are scored directly.
bool SharedRelationshipScorer::direct(int numCandidates) const {
  // A candidate scored directly costs one evaluation per site; sharing costs
  // one per distinct value, whoever holds it.
  return static_cast<double>(numCandidates) * codes.getNumSites() <= static_cast<double>(codes.getTotalValues());
}

void SharedRelationshipScorer::scoreCandidates(const RelationshipScorer& pairScorer, const std::vector<int>& candidates,
                                               RelationshipScore* scores, KESTO::WorkerPool& pool) {
  if (pairScorer.getNumSites() != codes.getNumSites()) INTERNAL_ERROR("SharedRelationshipScorer");
  const int numCandidates = static_cast<int>(candidates.size());
  const int threads = pool.size();
  // Each task takes at least 16 candidates, or else about a quarter of a thread's share. For
  // example, 1,000 candidates on 4 threads give (1000 + 15) / 16 = 63 per task and 16 tasks, while
  // 40 candidates give 16 per task and 3 tasks.
  int perTask = std::max(MIN_CANDIDATES_PER_TASK, (numCandidates + 4 * threads - 1) / (4 * threads));
  const int candidateTasks = (numCandidates + perTask - 1) / perTask;
  if (direct(numCandidates)) {
    pool.forEach(candidateTasks, [&](int t) {
      for (int k = t * perTask; k < std::min(numCandidates, (t + 1) * perTask); ++k)
        pairScorer.score(individuals[candidates[k]], scores[k]);
    });
    return;
  }
  collectInformativeSites(pairScorer);
  const int numInformative = static_cast<int>(informativeSites.size());
  // Each task writes only the ratio slots of its own 256 sites, and all of them are filled before
  // the accumulating forEach reads them.
  pool.forEach((numInformative + SITES_PER_TASK - 1) / SITES_PER_TASK, [&](int t) {
    valueRatios(pairScorer, t * SITES_PER_TASK, std::min(numInformative, (t + 1) * SITES_PER_TASK));
  });
  pool.forEach(candidateTasks, [&](int t) {
    const int first = t * perTask;
    accumulate(pairScorer, &candidates[first], std::min(numCandidates, first + perTask) - first, scores + first);
  });
}

void SharedRelationshipScorer::scoreCandidates(const RelationshipScorer& pairScorer, const std::vector<int>& candidates,
                                               RelationshipScore* scores) {
  if (pairScorer.getNumSites() != codes.getNumSites()) INTERNAL_ERROR("SharedRelationshipScorer");
  const int numCandidates = static_cast<int>(candidates.size());
  if (direct(numCandidates)) {
    for (int k = 0; k < numCandidates; ++k) pairScorer.score(individuals[candidates[k]], scores[k]);
    return;
  }
  collectInformativeSites(pairScorer);
  valueRatios(pairScorer, 0, static_cast<int>(informativeSites.size()));
  accumulate(pairScorer, candidates.data(), numCandidates, scores);
}

void SharedRelationshipScorer::collectInformativeSites(const RelationshipScorer& pairScorer) {
  informativeSites.clear();
  for (int j = 0; j < codes.getNumSites(); ++j)
    if (pairScorer.isInformative(j)) informativeSites.push_back(j);
}

void SharedRelationshipScorer::valueRatios(const RelationshipScorer& pairScorer, int first, int end) {
  for (int s = first; s < end; ++s) {
    const int j = informativeSites[s];
    const int numValues = codes.getNumValues(j);
    // This is the slot of code 0; code v's six ratios start NUM_RATIOS * v further on.
    double* out = &ratios[NUM_RATIOS * codes.getValueOffset(j, 0)];
    for (int v = 1; v < numValues; ++v)
      RelationshipModel::candidateRatios(pairScorer.siteVectors(j),
                                         codes.getValue(j, static_cast<SiteValueCodes::Code>(v)), out + NUM_RATIOS * v);
  }
}

// Mirrors RelationshipScorer::score step for step: the same products, the
// same sites counted, a logarithm after the same sites.
void SharedRelationshipScorer::accumulate(const RelationshipScorer& pairScorer, const int* candidates, int count,
                                          RelationshipScore* scores) const {
  // Every batch sites, a candidate's products are folded into lod by one logarithm and reset to 1.
  const int batch = pairScorer.getLogBatch();
  const int numInformative = static_cast<int>(informativeSites.size());
  Progress group[CANDIDATES_PER_GROUP];
  for (int firstCandidate = 0; firstCandidate < count; firstCandidate += CANDIDATES_PER_GROUP) {
    const int groupSize = std::min(CANDIDATES_PER_GROUP, count - firstCandidate);
    const int* members = candidates + firstCandidate;
    for (int k = 0; k < groupSize; ++k) {
      std::fill(group[k].product, group[k].product + NUM_RATIOS, 1.0);
      std::fill(group[k].lod, group[k].lod + NUM_RATIOS, 0.0);
      group[k].batched = group[k].sites = 0;
    }
    for (int firstSite = 0; firstSite < numInformative; firstSite += SITES_PER_BLOCK) {
      const int endSite = std::min(numInformative, firstSite + SITES_PER_BLOCK);
      for (int k = 0; k < groupSize; ++k) {
        Progress& progress = group[k];
        double product[NUM_RATIOS];
        // Copied into locals for the block so that the inner loop works on them, not on the array;
        // they are written back at the end of the block.
        std::copy(progress.product, progress.product + NUM_RATIOS, product);
        int batched = progress.batched;
        int sites = progress.sites;
        const int individual = members[k];
        for (int s = firstSite; s < endSite; ++s) {
          const int j = informativeSites[s];
          const double* siteRatios;
          double direct[NUM_RATIOS];
          if (codes.isCoded(j)) {
            const SiteValueCodes::Code code = codes.getCode(individual, j);
            // A missing value adds nothing and is not counted in sites.
            if (code == SiteValueCodes::MISSING) continue;
            siteRatios = &ratios[NUM_RATIOS * codes.getValueOffset(j, code)];
          } else {
            const float* f = individuals[individual].site(j);
            // At an uncoded site, NaN in the first entry marks a missing value; otherwise the
            // ratios are evaluated for this candidate alone.
            if (std::isnan(f[0])) continue;
            RelationshipModel::candidateRatios(pairScorer.siteVectors(j), f, direct);
            siteRatios = direct;
          }
          for (int r = 0; r < NUM_RATIOS; ++r) product[r] *= siteRatios[r];
          ++sites;
          if (++batched == batch) {
            for (int r = 0; r < NUM_RATIOS; ++r) {
              progress.lod[r] += std::log(product[r]);
              product[r] = 1.0;
            }
            batched = 0;
          }
        }
        std::copy(product, product + NUM_RATIOS, progress.product);
        progress.batched = batched;
        progress.sites = sites;
      }
    }
    for (int k = 0; k < groupSize; ++k) {
      RelationshipScore& score = scores[firstCandidate + k];
      score.lod[REL_U] = 0.0;
      // U is the reference, so its lod is 0. Each other relationship adds the logarithm of the
      // product left since the last fold: with batch 4 and 10 sites, logs are taken after sites 4
      // and 8, and this one covers the last 2.
      for (int r = 0; r < NUM_RATIOS; ++r) score.lod[r + 1] = group[k].lod[r] + std::log(group[k].product[r]);
      score.sites = group[k].sites;
      score.computeKey();
    }
  }
}
