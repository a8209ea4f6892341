/*
 * Scores candidate fathers for one mother-child pair. collectHits scores every usable candidate of
 * the context's own population in one threaded call to the shared-value scorer. For any other
 * population it scores each candidate in turn through scoreCandidate. Both paths add each
 * candidate's count of usable sites to the run's sample sizes, and keep as hits only the
 * candidates with finite scores. computeJoint scores one chosen father, once the pair is allowed
 * to mate.
 */
#include "kinora/father/CandidateScoring.h"

#include <cmath>
#include <vector>

#include "KESTO/Constants.h"
#include "KESTO/InternalError.h"

void CandidateScoring::collectHits(Individual& mother, Individual& child, Population& population,
                                   KESTO::Vector<Hit>& hits) {
  // This compares identity, not content: the shared scorer is built over the context's population,
  // so a copy such as a simulated one takes the candidate-by-candidate path.
  if (&population == &context.getPopulation()) {
    collectHitsShared(mother, child, hits);
    return;
  }
  for (int i : context.usableCandidates(mother, child, population)) {
    int count = 0;
    float score = scoreCandidate(mother, child, *population[i], count);
    if (count < 0) INTERNAL_ERROR("kinora");
    if (!std::isfinite(score)) continue;
    hits.push_back(Hit{score, i, count});
  }
}

void CandidateScoring::collectHitsShared(Individual& mother, Individual& child, KESTO::Vector<Hit>& hits) {
  const JointScorer& scorer = context.getScorer();
  Population& population = context.getPopulation();
  int numLoci = mother.getGenotype().getNumLoci();
  // The shared path needs the mother's loci to match the scorer's sites exactly. scoreCandidate
  // only needs them not to exceed it.
  if (child.getGenotype().getNumLoci() < numLoci || numLoci != scorer.getNumSites()) INTERNAL_ERROR("kinora");
  std::vector<int> candidates = context.usableCandidates(mother, child, population);
  std::vector<float> scores(candidates.size());
  std::vector<int> lociUsed(candidates.size());
  // The scorer is built on the first call and reused for later pairs.
  if (!sharedScorer) sharedScorer.reset(new SharedValueScorer(scorer, context.getSiteValueCodes(), population));
  sharedScorer->scoreCandidates(mother.getGenotype().data(), child.getGenotype().data(),
                                context.getOptions().useMotherMissing, candidates, scores.data(), lociUsed.data(),
                                context.workers());
  SampleSizeTally& sampleSizes = context.getSampleSizes();
  for (size_t k = 0; k < candidates.size(); ++k) {
    // Every candidate's count is recorded, including candidates whose score is then dropped as not
    // finite.
    sampleSizes.add(lociUsed[k]);
    if (!std::isfinite(scores[k])) continue;
    hits.push_back(Hit{scores[k], candidates[k], lociUsed[k]});
  }
}

float CandidateScoring::computeJoint(Individual& mother, Individual& child, Individual& father, int& lociUsed) {
  lociUsed = 0;
  // Returning here skips scoreCandidate, so nothing reaches the sample sizes for a pair that may
  // not mate.
  if (!context.areEligibleMates(mother.getID(), father.getID())) return static_cast<float>(KESTO::NEGATIVE_INFINITY);
  return scoreCandidate(mother, child, father, lociUsed);
}

float CandidateScoring::scoreCandidate(Individual& mother, Individual& child, Individual& candidate, int& lociUsed) {
  const JointScorer& scorer = context.getScorer();
  int numLoci = mother.getGenotype().getNumLoci();
  if (child.getGenotype().getNumLoci() < numLoci || candidate.getGenotype().getNumLoci() < numLoci ||
      scorer.getNumSites() < numLoci)
    INTERNAL_ERROR("kinora");
  float score = scorer.score(mother.getGenotype().data(), child.getGenotype().data(), candidate.getGenotype().data(),
                             numLoci, context.getOptions().useMotherMissing, lociUsed);
  context.getSampleSizes().add(lociUsed);
  return score;
}

float CandidateScoring::getBackgroundFreq(Allele genotype, int site) {
  // Rejects values outside HOM_REF..HOM_ALT before they index the three frequencies.
  if (genotype < HOM_REF || genotype > HOM_ALT) INTERNAL_ERROR("kinora");
  float freqs[3];
  JointScorer::backgroundFreqs(context.getRefFreqs()[site], freqs);
  return freqs[genotype];
}
