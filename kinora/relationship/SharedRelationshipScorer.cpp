/*
 * Scores a pair's candidates either one by one through RelationshipScorer::score or by evaluating
 * the six ratios of each distinct coded value once and multiplying them into the products of every
 * candidate holding that value. collectInformativeSites must run first: it lists the sites where
 * the pair has data, and every later step walks that list. On a pool, site tasks fill the whole
 * table of value ratios before candidate tasks read it. On one thread, each block of informative
 * sites gets its ratios laid out in a reused block table just before every candidate passes it.
 * Candidates go through multiplyBlock two at a time, and finish turns their progress into scores.
 */
#include "kinora/relationship/SharedRelationshipScorer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "KESTO/InternalError.h"

namespace {

// Ratio r belongs to relationship r + 1: finish writes it to lod[r + 1] and leaves lod[REL_U] at
// 0.
const int NUM_RATIOS = NUM_RELATIONSHIPS - 1;
// Informative sites per task when a pool fills the whole table of ratios.
const int SITES_PER_TASK = 256;
// Every candidate of a task passes a block of sites before the next block,
// so that the block's codes and ratios stay in cache: a pair's whole table
// of ratios (48 bytes per value) is far larger than a cache.
const int SITES_PER_BLOCK = 32;

// Adds the logarithms of a batch's products to the running LODs; the caller then resets the
// products to 1.
void takeLogs(const double products[NUM_RATIOS], double lod[NUM_RATIOS]) {
  for (int r = 0; r < NUM_RATIOS; ++r) lod[r] += std::log(products[r]);
}

}  // namespace

SharedRelationshipScorer::SharedRelationshipScorer(const SiteValueCodes& codes,
                                                   const std::vector<LinearGenotype>& individuals)
    : codes(codes), individuals(individuals) {
  // A site's codes are indexed by the individual's position in individuals, so the two counts must
  // match.
  if (codes.getNumIndividuals() != static_cast<int>(individuals.size())) INTERNAL_ERROR("SharedRelationshipScorer");
  // A block holds at most the values of the SITES_PER_BLOCK sites with the most.
  std::vector<int> numValues(codes.getNumSites());
  for (int j = 0; j < codes.getNumSites(); ++j) numValues[j] = codes.getNumValues(j);
  // The sites with the most values bound every block: no block of SITES_PER_BLOCK informative
  // sites holds more values than they do, so placeInBlock never runs past blockRatios. With fewer
  // sites than that, all of them are summed.
  const size_t blockSites = std::min<size_t>(SITES_PER_BLOCK, numValues.size());
  std::partial_sort(numValues.begin(), numValues.begin() + blockSites, numValues.end(), std::greater<int>());
  size_t blockValues = 0;
  for (size_t k = 0; k < blockSites; ++k) blockValues += numValues[k];
  blockRatios.resize(NUM_RATIOS * blockValues);
}

// Example: 10 candidates at 1000 sites cost 10000 evaluations against, say, 12000 distinct values,
// so they are scored directly. The products are taken in double so that they cannot overflow int.
bool SharedRelationshipScorer::direct(int numCandidates) const {
  // A candidate scored directly costs one evaluation per site; sharing costs
  // one per distinct value, whoever holds it.
  return static_cast<double>(numCandidates) * codes.getNumSites() <= static_cast<double>(codes.getTotalValues());
}

void SharedRelationshipScorer::scoreCandidates(const RelationshipScorer& pairScorer, const std::vector<int>& candidates,
                                               RelationshipScore* scores, KESTO::WorkerPool& pool) {
  if (pairScorer.getNumSites() != codes.getNumSites()) INTERNAL_ERROR("SharedRelationshipScorer");
  // A single thread takes the block path, which needs no table of every value.
  if (pool.size() == 1) {
    scoreCandidates(pairScorer, candidates, scores);
    return;
  }
  const int numCandidates = static_cast<int>(candidates.size());
  // Returning here also keeps perTask from being 0, which would make the division below divide by
  // zero.
  if (numCandidates == 0) return;
  // One task per thread: each task reads the whole table of ratios once.
  const int perTask = (numCandidates + pool.size() - 1) / pool.size();
  // Tasks are recounted from perTask so that none is empty: 10 candidates on 4 threads give
  // perTask 3 and 4 tasks (3, 3, 3, 1); 9 candidates give perTask 3 and only 3 tasks.
  const int candidateTasks = (numCandidates + perTask - 1) / perTask;
  if (direct(numCandidates)) {
    // Each task writes only the scores of its own range of candidates.
    pool.forEach(candidateTasks, [&](int t) {
      for (int k = t * perTask; k < std::min(numCandidates, (t + 1) * perTask); ++k)
        pairScorer.score(individuals[candidates[k]], scores[k]);
    });
    return;
  }
  // Allocated at the first pool call and kept for later pairs; collectInformativeSites then points
  // each coded site into it at the site's value offset.
  if (ratios.empty()) ratios.resize(NUM_RATIOS * codes.getTotalValues());
  collectInformativeSites(pairScorer, true);
  const int numInformative = static_cast<int>(informativeSites.size());
  // The candidate tasks below read the ratios of every site, so the table is filled first in a
  // forEach of its own; each site task writes only its own sites' ratios.
  pool.forEach((numInformative + SITES_PER_TASK - 1) / SITES_PER_TASK, [&](int t) {
    valueRatios(pairScorer, t * SITES_PER_TASK, std::min(numInformative, (t + 1) * SITES_PER_TASK));
  });
  pool.forEach(candidateTasks, [&](int t) {
    const int first = t * perTask;
    // computeRatios is false because the whole table is already filled; each task accumulates its
    // own contiguous slice of candidates.
    accumulate(pairScorer, &candidates[first], std::min(numCandidates, first + perTask) - first, scores + first, false);
  });
}

void SharedRelationshipScorer::scoreCandidates(const RelationshipScorer& pairScorer, const std::vector<int>& candidates,
                                               RelationshipScore* scores) {
  scoreCandidates(pairScorer, candidates, scores, {}, nullptr);
}

void SharedRelationshipScorer::scoreCandidates(const RelationshipScorer& pairScorer, const std::vector<int>& candidates,
                                               RelationshipScore* scores, const std::vector<OutsideCandidate>& outside,
                                               RelationshipScore* outsideScores) {
  if (pairScorer.getNumSites() != codes.getNumSites()) INTERNAL_ERROR("SharedRelationshipScorer");
  const int numCandidates = static_cast<int>(candidates.size());
  // Outside candidates count in the cost test, so one choice covers both lists.
  if (direct(numCandidates + static_cast<int>(outside.size()))) {
    for (int k = 0; k < numCandidates; ++k) pairScorer.score(individuals[candidates[k]], scores[k]);
    for (size_t k = 0; k < outside.size(); ++k) pairScorer.score(*outside[k].individual, outsideScores[k]);
    return;
  }
  // The ratio pointers start null here; accumulate places and fills them block by block.
  collectInformativeSites(pairScorer, false);
  accumulate(pairScorer, candidates.data(), numCandidates, scores, true, outside, outsideScores);
}

void SharedRelationshipScorer::collectInformativeSites(const RelationshipScorer& pairScorer, bool inWholeTable) {
  informativeSites.clear();
  // Sites where neither the mother nor the child has data are skipped outright, since they add
  // exactly nothing to any candidate.
  for (int j = 0; j < codes.getNumSites(); ++j) {
    if (!pairScorer.isInformative(j)) continue;
    const bool coded = codes.isCoded(j);
    double* siteRatios = coded && inWholeTable ? &ratios[NUM_RATIOS * codes.getValueOffset(j, 0)] : nullptr;
    informativeSites.push_back(InformativeSite{j, coded ? codes.getSiteCodes(j) : nullptr, siteRatios});
  }
}

void SharedRelationshipScorer::placeInBlock(int first, int end) {
  double* next = blockRatios.data();
  for (int s = first; s < end; ++s) {
    InformativeSite& site = informativeSites[s];
    // Uncoded sites need no room in the table. Each coded site gets six ratios per value, packed
    // from the table's start, so each call overwrites the previous block's ratios.
    if (site.codes == nullptr) continue;
    site.ratios = next;
    next += NUM_RATIOS * codes.getNumValues(site.site);
  }
}

void SharedRelationshipScorer::valueRatios(const RelationshipScorer& pairScorer, int first, int end) {
  for (int s = first; s < end; ++s) {
    if (informativeSites[s].codes == nullptr) continue;
    const int j = informativeSites[s].site;
    const int numValues = codes.getNumValues(j);
    double* out = informativeSites[s].ratios;
    // Code 0 is MISSING, and its ratios of 1 leave every product unchanged; value v's six ratios
    // follow at offset 6v.
    std::fill(out, out + NUM_RATIOS, 1.0);  // MISSING
    for (int v = 1; v < numValues; ++v)
      RelationshipModel::candidateRatios(pairScorer.siteVectors(j),
                                         codes.getValue(j, static_cast<SiteValueCodes::Code>(v)), out + NUM_RATIOS * v);
  }
}

// Two candidates at a time, their products in registers (named one by one:
// an array would live in memory, and every multiplication would wait for a
// store and a load); the twelve chains of multiplications overlap.
void SharedRelationshipScorer::multiplyBlock(const RelationshipScorer& pairScorer, int batch, int first, int second,
                                             const InformativeSite* site, const InformativeSite* end,
                                             Progress& firstProgress, Progress& secondProgress) const {
  // The progress is loaded into locals and stored back at the end, so the next block resumes
  // exactly where this one stopped, in the middle of a batch included.
  double a0 = firstProgress.product[0], a1 = firstProgress.product[1], a2 = firstProgress.product[2];
  double a3 = firstProgress.product[3], a4 = firstProgress.product[4], a5 = firstProgress.product[5];
  double b0 = secondProgress.product[0], b1 = secondProgress.product[1], b2 = secondProgress.product[2];
  double b3 = secondProgress.product[3], b4 = secondProgress.product[4], b5 = secondProgress.product[5];
  int batchedA = firstProgress.batched, sitesA = firstProgress.sites;
  int batchedB = secondProgress.batched, sitesB = secondProgress.sites;
  double directA[NUM_RATIOS], directB[NUM_RATIOS];
  for (; site != end; ++site) {
    const double *ra, *rb;
    int presentA, presentB;
    if (site->codes != nullptr) {
      // Without a branch on MISSING, whose ratios are 1 (x * 1 is x
      // exactly): a missing locus counts no site and starts no log.
      const SiteValueCodes::Code codeA = site->codes[first], codeB = site->codes[second];
      ra = site->ratios + NUM_RATIOS * codeA;
      rb = site->ratios + NUM_RATIOS * codeB;
      presentA = codeA != SiteValueCodes::MISSING;
      presentB = codeB != SiteValueCodes::MISSING;
    } else {
      // At an uncoded site each candidate's own genotype is evaluated; a missing locus gives
      // ratios of 1 and counts as absent.
      presentA = directRatios(pairScorer, first, site->site, directA);
      presentB = directRatios(pairScorer, second, site->site, directB);
      ra = directA;
      rb = directB;
    }
    a0 *= ra[0];
    a1 *= ra[1];
    a2 *= ra[2];
    a3 *= ra[3];
    a4 *= ra[4];
    a5 *= ra[5];
    b0 *= rb[0];
    b1 *= rb[1];
    b2 *= rb[2];
    b3 *= rb[3];
    b4 *= rb[4];
    b5 *= rb[5];
    sitesA += presentA;
    batchedA += presentA;
    sitesB += presentB;
    batchedB += presentB;
    // Only present sites count toward a batch, so the logarithm falls after the same sites as in
    // RelationshipScorer::score.
    if (batchedA == batch) {
      const double products[NUM_RATIOS] = {a0, a1, a2, a3, a4, a5};
      takeLogs(products, firstProgress.lod);
      a0 = a1 = a2 = a3 = a4 = a5 = 1.0;
      batchedA = 0;
    }
    if (batchedB == batch) {
      const double products[NUM_RATIOS] = {b0, b1, b2, b3, b4, b5};
      takeLogs(products, secondProgress.lod);
      b0 = b1 = b2 = b3 = b4 = b5 = 1.0;
      batchedB = 0;
    }
  }
  // The products of an unfinished batch carry into the next block and, after the last block, into
  // finish.
  const double productsA[NUM_RATIOS] = {a0, a1, a2, a3, a4, a5};
  const double productsB[NUM_RATIOS] = {b0, b1, b2, b3, b4, b5};
  std::copy(productsA, productsA + NUM_RATIOS, firstProgress.product);
  std::copy(productsB, productsB + NUM_RATIOS, secondProgress.product);
  firstProgress.batched = batchedA;
  firstProgress.sites = sitesA;
  secondProgress.batched = batchedB;
  secondProgress.sites = sitesB;
}

int SharedRelationshipScorer::directRatios(const RelationshipScorer& pairScorer, int individual, int j,
                                           double out[NUM_RELATIONSHIPS - 1]) const {
  return directRatios(pairScorer, individuals[individual], j, out);
}

int SharedRelationshipScorer::directRatios(const RelationshipScorer& pairScorer, const LinearGenotype& individual,
                                           int j, double out[NUM_RELATIONSHIPS - 1]) {
  const float* f = individual.site(j);
  // A NaN first value marks the locus as missing.
  if (std::isnan(f[0])) {
    std::fill(out, out + NUM_RATIOS, 1.0);
    return 0;
  }
  RelationshipModel::candidateRatios(pairScorer.siteVectors(j), f, out);
  return 1;
}

// One candidate at a time, the products in an array: outside candidates are few.
void SharedRelationshipScorer::multiplyOutsideBlock(const RelationshipScorer& pairScorer, int batch,
                                                    const OutsideCandidate& candidate, const InformativeSite* site,
                                                    const InformativeSite* end, Progress& progress) const {
  double direct[NUM_RATIOS];
  for (; site != end; ++site) {
    // Uncoded sites, and coded sites where the outside value is not among the individuals' values,
    // are evaluated on the candidate's own genotype.
    const SiteValueCodes::Code code = site->codes != nullptr ? candidate.codes[site->site] : NOT_AMONG_THEM;
    const double* ratios;
    int present;
    if (code != NOT_AMONG_THEM) {
      ratios = site->ratios + NUM_RATIOS * code;
      // The shared ratios lie in the block table, because outside candidates only come through the
      // single-thread path.
      present = code != SiteValueCodes::MISSING;
    } else {
      present = directRatios(pairScorer, *candidate.individual, site->site, direct);
      ratios = direct;
    }
    for (int r = 0; r < NUM_RATIOS; ++r) progress.product[r] *= ratios[r];
    progress.sites += present;
    progress.batched += present;
    if (progress.batched == batch) {
      takeLogs(progress.product, progress.lod);
      std::fill(progress.product, progress.product + NUM_RATIOS, 1.0);
      progress.batched = 0;
    }
  }
}

void SharedRelationshipScorer::startProgress(Progress& progress) {
  std::fill(progress.product, progress.product + NUM_RATIOS, 1.0);
  std::fill(progress.lod, progress.lod + NUM_RATIOS, 0.0);
  progress.batched = progress.sites = 0;
}

void SharedRelationshipScorer::finish(const Progress& progress, RelationshipScore& score) {
  score.lod[REL_U] = 0.0;
  // The product of the last unfinished batch is logged here; when batched is 0 that product is 1
  // and adds 0. Example: 70 present sites at batch 32 take logarithms after sites 32 and 64, and
  // here for the last 6.
  for (int r = 0; r < NUM_RATIOS; ++r) score.lod[r + 1] = progress.lod[r] + std::log(progress.product[r]);
  score.sites = progress.sites;
  score.computeKey();
}

// Mirrors RelationshipScorer::score step for step: the same products, the
// same sites counted, a logarithm after the same sites.
void SharedRelationshipScorer::accumulate(const RelationshipScorer& pairScorer, const int* candidates, int count,
                                          RelationshipScore* scores, bool computeRatios,
                                          const std::vector<OutsideCandidate>& outside,
                                          RelationshipScore* outsideScores) {
  const int batch = pairScorer.getLogBatch();
  const int numInformative = static_cast<int>(informativeSites.size());
  // One progress per candidate, each started with products of 1 and LODs of 0.
  std::vector<Progress> progress(count), outsideProgress(outside.size());
  for (Progress& candidate : progress) startProgress(candidate);
  for (Progress& candidate : outsideProgress) startProgress(candidate);
  // Every candidate passes a whole block before the next block begins, which keeps each
  // candidate's site order and so its exact products.
  for (int firstSite = 0; firstSite < numInformative; firstSite += SITES_PER_BLOCK) {
    const int endSite = std::min(numInformative, firstSite + SITES_PER_BLOCK);
    if (computeRatios) {
      // placeInBlock must precede valueRatios, which writes through the pointers that placeInBlock
      // sets.
      placeInBlock(firstSite, endSite);
      valueRatios(pairScorer, firstSite, endSite);
    }
    const InformativeSite* block = informativeSites.data() + firstSite;
    const InformativeSite* blockEnd = informativeSites.data() + endSite;
    // An odd candidate out runs alongside itself, into a scratch copy.
    for (int k = 0; k < count; k += 2) {
      // With an odd count, the last candidate is passed as both first and second; the second's
      // results go into this scratch copy and are dropped, while progress[k] receives the real
      // ones.
      Progress scratch = progress[k];
      const bool paired = k + 1 < count;
      multiplyBlock(pairScorer, batch, candidates[k], candidates[paired ? k + 1 : k], block, blockEnd, progress[k],
                    paired ? progress[k + 1] : scratch);
    }
    for (size_t k = 0; k < outside.size(); ++k)
      multiplyOutsideBlock(pairScorer, batch, outside[k], block, blockEnd, outsideProgress[k]);
  }
  // Scores are written only after every block has been passed, and the candidate field is left
  // untouched.
  for (int k = 0; k < count; ++k) finish(progress[k], scores[k]);
  for (size_t k = 0; k < outside.size(); ++k) finish(outsideProgress[k], outsideScores[k]);
}
