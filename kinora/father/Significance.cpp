/*
 * Computes the father mode's significance column. It estimates per-locus mean entries and a
 * concentration scale from the pair's usable candidates, checks that every gamma shape can be
 * drawn, runs replicates through ReplicatePipeline and counts those whose margin exceeds the
 * pair's own. runReplicates counts replicates as they finish, using every worker. drawReplicates
 * draws on one thread and keeps the replicates in the FatherPair, and countKeptReplicates counts
 * them once the pair is ranked. Each ranking reuses simulatedHits and sorts with pivots from the
 * shared generator, and both paths rank on a single thread in replicate order.
 */
#include "kinora/father/Significance.h"

#include <gsl/gsl_randist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "KESTO/InternalError.h"
#include "KESTO/NarrowMath.h"
#include "kinora/run/ResultColumn.h"
#include "kinora/scoring/HitRanking.h"
#include "kinora/scoring/JointScorer.h"

float Significance::computeSignificance(Individual& mother, Individual& child, Population& population,
                                        int simulationCount, float observedMargin, unsigned long seed) {
  // Returns before a generator is allocated, so nothing is drawn for a count of 0 or for a pair
  // without a margin.
  if (simulationCount == 0 || std::isnan(observedMargin)) return NOT_A_NUMBER;
  GeneratorHandle generator = seededGenerator(seed);
  // The pair borrows mother and child. Only margin is set, because that is all countReplicate
  // compares against.
  FatherPair pair(mother, child);
  pair.margin = observedMargin;
  runReplicates(pair, population, simulationCount, generator.get());
  return pair.significance;
}

// The type is read after the set-up, so GSL_RNG_TYPE chooses it; the seed is
// set after the allocation, so GSL_RNG_SEED has no effect. An unknown type
// throws from the set-up, before anything is allocated.
Significance::GeneratorHandle Significance::seededGenerator(unsigned long seed) {
  gsl_rng_env_setup();
  GeneratorHandle generator(gsl_rng_alloc(gsl_rng_default));
  if (!generator) throw "Can't allocate the random number generator of the simulation";
  gsl_rng_set(generator.get(), seed);
  return generator;
}

// Only an unknown type is set up here, so that the set-up reports it (and
// throws) before the run starts; a known type is announced once, by the
// first pair's own set-up, as before.
void Significance::checkGeneratorType() {
  const char* typeName = std::getenv("GSL_RNG_TYPE");
  if (typeName == nullptr || *typeName == '\0') return;
  // gsl_rng_types_setup lists every known type and ends with a null pointer. A matching name
  // returns without any set-up.
  for (const gsl_rng_type** type = gsl_rng_types_setup(); *type != nullptr; ++type)
    if (std::strcmp((*type)->name, typeName) == 0) return;
  gsl_rng_env_setup();
}

unsigned long Significance::clockSeed() {
  std::time_t now = std::time(nullptr);
  const std::tm* utc = std::gmtime(&now);
  if (utc == nullptr) throw "Can't read the clock to seed the simulation";
  // Example: 13:05:07 UTC gives 13 * 3600 + 5 * 60 + 7 = 47107. Values run from 0 to 86399, or
  // 86400 in a leap second.
  return static_cast<unsigned long>((utc->tm_hour % 24) * 3600 + utc->tm_min * 60 + utc->tm_sec);
}

// Without a replicate (negative count) the value is 0 / count whatever the
// data, so nothing is estimated or copied.
void Significance::runReplicates(FatherPair& pair, Population& population, int simulationCount, gsl_rng* generator) {
  if (simulationCount < 0) {
    pair.finishSignificance(simulationCount);
    return;
  }
  SimulationSetup setup;
  // A scale or shape that cannot be drawn leaves the column not a number, with no draw made.
  if (!prepareSimulation(pair.mother, pair.child, population, setup)) {
    pair.significance = NOT_A_NUMBER;
    return;
  }
  // setup is local, and the pipeline keeps references to its candidates and average, so both live
  // until run returns.
  ReplicatePipeline pipeline = pipelineOf(pair, setup);
  // finish runs on the drawing thread in replicate order, so the rankings are made in the order a
  // single-thread run gives.
  pipeline.run(simulationCount, generator, context.workers(),
               [&](int replicate, const ReplicatePipeline::Result& result) {
                 progress(replicate + 1, simulationCount);
                 pair.countReplicate(rankReplicate(setup.candidates, result));
               });
  // A count of 0 reaching here gives 0 / 0, which is not a number.
  pair.finishSignificance(simulationCount);
}

void Significance::drawReplicates(FatherPair& pair, int simulationCount, const std::function<void()>& replicateDone) {
  // setup is held by pointer, so it passes into the pair at the end without being copied.
  std::unique_ptr<SimulationSetup> setup(new SimulationSetup);
  // When a shape cannot be drawn, the pair gets no setup and countKeptReplicates leaves its
  // significance as it is.
  if (!prepareSimulation(pair.mother, pair.child, context.getPopulation(), *setup)) return;
  ReplicatePipeline pipeline = pipelineOf(pair, *setup);
  pair.replicates.reserve(simulationCount);
  // The pair's own generator is used on the calling thread, so several pairs can draw side by
  // side. push_back copies the result, which runInOrder reuses for the next replicate.
  pipeline.runInOrder(simulationCount, pair.generator.get(), [&](int, const ReplicatePipeline::Result& result) {
    pair.replicates.push_back(result);
    replicateDone();
  });
  // The setup is stored only after every replicate is drawn, so a throw leaves the pair without
  // one.
  pair.setup = std::move(setup);
}

void Significance::countKeptReplicates(FatherPair& pair, int simulationCount) {
  // Counting needs the margin that rank() sets. A pair without a runner-up has a margin that is
  // not a number and keeps its significance.
  if (pair.setup && !std::isnan(pair.margin)) {
    for (const ReplicatePipeline::Result& replicate : pair.replicates)
      pair.countReplicate(rankReplicate(pair.setup->candidates, replicate));
    pair.finishSignificance(simulationCount);
  }
  // The kept replicates are dropped whether or not they were counted.
  pair.replicates.clear();
}

ReplicatePipeline Significance::pipelineOf(const FatherPair& pair, const SimulationSetup& setup) const {
  // The pipeline is returned as a prvalue, built straight into the caller's variable, since its
  // mutex means it can be neither copied nor moved.
  return ReplicatePipeline(context.getScorer(), context.getPopulation(), setup.candidates,
                           pair.mother.getGenotype().data(), pair.child.getGenotype().data(),
                           pair.mother.getGenotype().getNumLoci(), context.getOptions().useMotherMissing, setup.average,
                           setup.scale);
}

bool Significance::prepareSimulation(Individual& mother, Individual& child, Population& population,
                                     SimulationSetup& setup) {
  // estimateParam fills setup.average, which the shape check then reads.
  setup.scale = estimateParam(mother, child, population, setup.average);
  if (!hasDrawableShapes(mother, child, setup.average, population, setup.scale)) return false;
  // scoreDrawn asks the scorer for terms at usable loci up to the mother's locus count, so the
  // scorer must cover at least that many sites.
  if (context.getScorer().getNumSites() < mother.getGenotype().getNumLoci()) INTERNAL_ERROR("kinora");
  setup.candidates = checkedCandidates(mother, child, population);
  return true;
}

float Significance::rankReplicate(const std::vector<int>& candidates, const ReplicatePipeline::Result& result) {
  KESTO::Vector<Hit>& hits = simulatedHits;
  hits.clear();
  SampleSizeTally& sampleSizes = context.getSampleSizes();
  // Every candidate's loci used is tallied, even when its score is not finite and it gets no hit.
  for (size_t k = 0; k < candidates.size(); ++k) {
    sampleSizes.add(result.lociUsed[k]);
    if (std::isfinite(result.scores[k])) hits.push_back(Hit{result.scores[k], candidates[k], result.lociUsed[k]});
  }
  return rankedMargin(hits);
}

std::vector<int> Significance::checkedCandidates(Individual& mother, Individual& child, Population& population) {
  int numLoci = mother.getGenotype().getNumLoci();
  std::vector<int> candidates = context.usableCandidates(mother, child, population);
  // drawLoci and scoreDrawn index each candidate's loci and depths up to the mother's locus count,
  // so a shorter candidate is an internal error.
  for (int i : candidates) {
    const Individual& candidate = *population[i];
    if (candidate.getGenotype().getNumLoci() < numLoci || static_cast<int>(candidate.getDepth().size()) < numLoci)
      INTERNAL_ERROR("kinora");
  }
  return candidates;
}

template <class Visit>
void Significance::forEachUsableLocus(Individual& mother, Individual& child, Population& population, Visit visit) {
  int numLoci = mother.getGenotype().getNumLoci();
  // The walk runs up to the mother's locus count, so the child must have at least that many loci.
  if (child.getGenotype().getNumLoci() < numLoci) INTERNAL_ERROR("kinora");
  const Locus* motherLoci = mother.getGenotype().data();
  const Locus* childLoci = child.getGenotype().data();
  bool useMotherMissing = context.getOptions().useMotherMissing;
  // Candidates form the outer loop and loci the inner one. estimateParam sums in this order, which
  // fixes its rounding.
  for (int i : checkedCandidates(mother, child, population)) {
    const Locus* candidateLoci = population[i]->getGenotype().data();
    for (int j = 0; j < numLoci; ++j)
      if (JointScorer::isUsableSite(motherLoci[j], childLoci[j], candidateLoci[j], useMotherMissing)) visit(i, j);
  }
}
float Significance::estimateParam(Individual& mother, Individual& child, Population& population, Individual& average) {
  int numLoci = mother.getGenotype().getNumLoci();
  Genotype& averageLoci = average.getGenotype();
  averageLoci.resize(numLoci);
  KESTO::Vector<int>& contributors = average.getDepth();
  // The depth list of average holds the number of candidates contributing at each locus.
  contributors.assign(numLoci, 0);
  for (int j = 0; j < numLoci; ++j) averageLoci[j].setAllTo(0.0f);

  float sumX = 0.0f, sumXX = 0.0f, sumDX = 0.0f, sumDXX = 0.0f, n = 0.0f;
  forEachUsableLocus(mother, child, population, [&](int i, int j) {
    const Individual& candidate = *population[i];
    const Locus& locus = candidate.getGenotype()[j];
    float q[3];
    for (int k = 0; k < 3; ++k) {
      // Candidate entries are on the log scale, and the exponent gives the linear values that are
      // averaged and fitted.
      q[k] = KESTO::expNarrowed(locus[k]);
      averageLoci[j][k] += q[k];
    }
    contributors[j] += 1;
    // Only the first entry and the depth feed the scale estimate.
    float x = q[0];
    float d = static_cast<float>(candidate.getDepth()[j]);
    sumX += x;
    sumXX += x * x;
    n += 1.0f;
    sumDX += d * x;
    sumDXX += (d * x) * x;
  });
  // scale = (Σx − Σx²) / (Σdx² − Σdx·Σx / n). Example: the points (x 0.5, d 2) and (x 0.8, d 4)
  // give sums 1.3, 0.89, 4.2 and 3.06 with n 2, so scale = 0.41 / (3.06 − 2.73) ≈ 1.24. With no
  // usable locus n is 0, the result is not a number, and hasDrawableShapes rejects it.
  float scale = (sumX - sumXX) / (sumDXX - (sumDX * sumX) / n);
  for (int j = 0; j < numLoci; ++j) {
    int count = contributors[j];
    // A locus that no candidate uses keeps zero entries and is never divided by zero.
    if (count <= 0) continue;
    for (int k = 0; k < 3; ++k) averageLoci[j][k] /= static_cast<float>(count);
  }
  return scale;
}

bool Significance::hasDrawableShapes(Individual& mother, Individual& child, Individual& average, Population& population,
                                     float scale) {
  // An infinite scale, one that is not a number, and one of zero or below are all refused before
  // any shape is formed.
  if (!std::isfinite(scale) || !(scale > 0.0f)) return false;
  if (average.getGenotype().getNumLoci() < mother.getGenotype().getNumLoci()) INTERNAL_ERROR("kinora");
  bool drawable = true;
  // Every shape is formed with the same gammaShape that drawLoci uses, so the shapes drawLoci
  // checks have all passed here. The walk does not stop at the first failure.
  forEachUsableLocus(mother, child, population, [&](int i, int j) {
    int depth = population[i]->getDepth()[j];
    for (int k = 0; k < 3; ++k)
      if (!ReplicatePipeline::isDrawable(ReplicatePipeline::gammaShape(depth, scale, average.getGenotype()[j][k])))
        drawable = false;
  });
  return drawable;
}

void Significance::simulatePop(Individual& mother, Individual& child, Individual& average, Population& population,
                               Population& simulated, float scale, gsl_rng* generator) {
  int numLoci = mother.getGenotype().getNumLoci();
  if (average.getGenotype().getNumLoci() < numLoci || simulated.size() < population.size() ||
      child.getGenotype().getNumLoci() < numLoci)
    INTERNAL_ERROR("kinora");
  const Locus* motherLoci = mother.getGenotype().data();
  const Locus* childLoci = child.getGenotype().data();
  // There is room for every locus, and drawLoci packs the usable loci at the front.
  std::vector<float> drawn(3 * static_cast<size_t>(numLoci));
  bool useMotherMissing = context.getOptions().useMotherMissing;
  for (int i : checkedCandidates(mother, child, population)) {
    const Individual& candidate = *population[i];
    ReplicatePipeline::drawLoci(motherLoci, childLoci, candidate, average, numLoci, useMotherMissing, scale, generator,
                                drawn.data());
    Genotype& redrawn = simulated[i]->getGenotype();
    redrawn.resize(candidate.getGenotype().getNumLoci());
    const float* next = drawn.data();
    // The same site filter unpacks the packed draws back to their own loci. Entries are written in
    // linear scale, and other loci keep what simulated already held.
    for (int j = 0; j < numLoci; ++j) {
      if (!JointScorer::isUsableSite(motherLoci[j], childLoci[j], candidate.getGenotype()[j], useMotherMissing))
        continue;
      for (int k = 0; k < 3; ++k) redrawn[j][k] = next[k];
      next += 3;
    }
  }
}

float Significance::computeDelta(Individual& mother, Individual& child, Population& simulated) {
  KESTO::Vector<Hit>& hits = simulatedHits;
  hits.clear();
  // The simulated population is scored by the same collectHits that produces the pair's real hits.
  scoring.collectHits(mother, child, simulated, hits);
  return rankedMargin(hits);
}

// Without a runner-up there is no margin; a missing value never counts.
float Significance::rankedMargin(KESTO::Vector<Hit>& hits) {
  // The hits are sorted best first, so the margin is never negative. Example: scores 2.5, 1.75 and
  // 0.3 give a margin of 0.75.
  sortHitsDescending(hits);
  if (!hits.empty() && hits[0].count < 0) INTERNAL_ERROR("kinora");
  if (hits.size() < 2) return NOT_A_NUMBER;
  return hits[0].score - hits[1].score;
}
