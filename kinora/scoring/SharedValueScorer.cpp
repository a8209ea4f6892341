/*
 * Chooses per pair between scoring each candidate directly and a shared path. On the shared path,
 * usable sites are collected, then value scores are filled into valueScores by blocks of 128
 * sites, then each block of candidates sums looked-up or directly computed site scores in site
 * order. usableSites and valueScores are members rewritten by every call.
 */
#include "kinora/scoring/SharedValueScorer.h"

#include "KESTO/InternalError.h"
#include "kinora/scoring/SiteScoreBatch.h"

namespace {

const int SITES_PER_TASK = 128;
const int MIN_CANDIDATES_PER_TASK = 64;

}  // namespace

SharedValueScorer::SharedValueScorer(const JointScorer& scorer, const SiteValueCodes& codes,
                                     const Population& population)
    : scorer(scorer), codes(codes), population(population), numSites(codes.getNumSites()) {
  // The scorer needs background tables for every coded site, and code rows are indexed by
  // population position, so the sizes must agree.
  if (scorer.getNumSites() < numSites || codes.getNumIndividuals() != population.size())
    INTERNAL_ERROR("SharedValueScorer");
  // One slot per (site, code); scoreValues never writes code 0, so the MISSING slots keep this +0.
  valueScores.assign(codes.getTotalValues(), 0.0f);
}

void SharedValueScorer::scoreCandidates(const Locus* mother, const Locus* child, bool useMotherMissing,
                                        const std::vector<int>& candidates, float* scores, int* lociUsed,
                                        KESTO::WorkerPool& pool) {
  int numCandidates = static_cast<int>(candidates.size());
  int threads = pool.size();
  // Aim at four tasks per thread but at least 64 candidates each: 1000 candidates on 2 threads
  // give ceil(1000/8) = 125 per task, 8 tasks.
  int perTask = (numCandidates + 4 * threads - 1) / (4 * threads);
  if (perTask < MIN_CANDIDATES_PER_TASK) perTask = MIN_CANDIDATES_PER_TASK;
  int candidateTasks = (numCandidates + perTask - 1) / perTask;

  // A candidate scored directly costs one site score per site; sharing costs
  // one per distinct value, whoever holds it.
  if (static_cast<double>(numCandidates) * numSites <= static_cast<double>(codes.getTotalValues())) {
    // E.g. 50 candidates over 1000 sites (50000 site scores) against 80000 table values take this
    // path; a block holds 1 + n/(4 * threads) candidates, never zero.
    perTask = 1 + numCandidates / (4 * threads);
    pool.forEach((numCandidates + perTask - 1) / perTask, [&](int t) {
      int end = (t + 1) * perTask < numCandidates ? (t + 1) * perTask : numCandidates;
      for (int k = t * perTask; k < end; ++k)
        scores[k] = scorer.score(mother, child, population[candidates[k]]->getGenotype().data(), numSites,
                                 useMotherMissing, lociUsed[k]);
    });
    return;
  }

  // usableSites is rebuilt for this pair; the second pass reads the valueScores the first one
  // writes, so the passes must run in this order.
  collectUsableSites(mother, child, useMotherMissing);
  int numUsable = static_cast<int>(usableSites.size());
  pool.forEach((numUsable + SITES_PER_TASK - 1) / SITES_PER_TASK, [&](int t) {
    int end = (t + 1) * SITES_PER_TASK < numUsable ? (t + 1) * SITES_PER_TASK : numUsable;
    scoreValues(mother, child, t * SITES_PER_TASK, end);
  });
  pool.forEach(candidateTasks, [&](int t) {
    int end = (t + 1) * perTask < numCandidates ? (t + 1) * perTask : numCandidates;
    accumulate(mother, child, candidates, t * perTask, end, scores, lociUsed);
  });
}

void SharedValueScorer::collectUsableSites(const Locus* mother, const Locus* child, bool useMotherMissing) {
  usableSites.clear();
  for (int j = 0; j < numSites; ++j)
    if (!child[j].isMissing() && (useMotherMissing || !mother[j].isMissing())) usableSites.push_back(j);
}

// Positions first .. end - 1 of the usable sites.
void SharedValueScorer::scoreValues(const Locus* mother, const Locus* child, int first, int end) {
  SiteScoreBatch batch;
  for (int s = first; s < end; ++s) {
    int j = usableSites[s];
    int numValues = codes.getNumValues(j);
    if (numValues == 0) continue;
    float* out = &valueScores[codes.getValueOffset(j, 0)];
    // Starting at 1 leaves the MISSING slot at +0; each value's terms enter the batch with the
    // slot its score goes to.
    for (int v = 1; v < numValues; ++v) {
      scorer.termsAt(j, mother[j], codes.getValue(j, static_cast<SiteValueCodes::Code>(v)), child[j],
                     batch.nextTerms());
      // A full batch of 16 is flushed at once, so nextTerms never runs past capacity.
      if (batch.add(&out[v])) batch.writeScores();
    }
  }
  batch.writeScores();
}

// A missing candidate locus has code MISSING, whose value score is +0: the
// total never is -0 (it starts at +0, and a sum is -0 only when both
// addends are), so adding +0 leaves every total unchanged bit for bit.
void SharedValueScorer::accumulate(const Locus* mother, const Locus* child, const std::vector<int>& candidates,
                                   int first, int end, float* scores, int* lociUsed) const {
  int count = end - first;
  std::vector<float> totals(count, 0.0f);
  std::vector<int> used(count, 0);
  const int* index = &candidates[first];
  float terms[27];
  for (int j : usableSites) {
    // Uncoded site: each present candidate locus is scored in full, at the same place in site
    // order as a lookup would be.
    if (!codes.isCoded(j)) {
      for (int k = 0; k < count; ++k) {
        const Locus& f = population[index[k]]->getGenotype()[j];
        if (f.isMissing()) continue;
        const float fatherEntries[3] = {f[0], f[1], f[2]};
        ++used[k];
        totals[k] = totals[k] + scorer.scoreSiteAt(j, mother[j], fatherEntries, child[j], terms);
      }
      continue;
    }
    const SiteValueCodes::Code* siteCodes = codes.getSiteCodes(j);
    const float* siteScores = &valueScores[codes.getValueOffset(j, 0)];
    for (int k = 0; k < count; ++k) {
      SiteValueCodes::Code code = siteCodes[index[k]];
      totals[k] = totals[k] + siteScores[code];
      // MISSING is code 0, so this adds 1 exactly when the candidate has data here.
      used[k] += code != SiteValueCodes::MISSING;
    }
  }
  for (int k = 0; k < count; ++k) {
    // A candidate with no usable site gets 0/0, not a number, as JointScorer::score returns.
    scores[first + k] = totals[k] / static_cast<float>(used[k]);
    lociUsed[first + k] = used[k];
  }
}
