#ifndef KINORA_SIGNIFICANCE_H
#define KINORA_SIGNIFICANCE_H

#include <gsl/gsl_rng.h>

#include <functional>
#include <vector>

#include "KESTO/Vector.h"
#include "kinora/father/CandidateScoring.h"
#include "kinora/father/FatherPair.h"
#include "kinora/father/ReplicatePipeline.h"
#include "kinora/run/RunContext.h"
#include "kinora/scoring/Hit.h"
#include "model/Individual.h"
#include "model/Population.h"

/**
 * The significance column of the father mode (option -n): how often a
 * population redrawn around the pair's usable candidates gives a margin
 * above the pair's own. The replicates are drawn from a Dirichlet
 * distribution around the candidates' mean entries.
 */
class Significance {
public:
  typedef FatherPair::GeneratorHandle GeneratorHandle;
  typedef FatherPair::SimulationSetup SimulationSetup;
  /** Told of each replicate done: (replicates done, replicates). */
  typedef std::function<void(int, int)> ProgressReport;

  Significance(RunContext& context, CandidateScoring& scoring, ProgressReport progress)
      : context(context), scoring(scoring), progress(std::move(progress)) {}

  /**
   * The value of the significance column: sets up a generator of the type
   * GSL_RNG_TYPE names (MT19937 without it), seeds it with seed and runs the
   * replicates. No generator is set up for a pair without a margin.
   * @return exceedances / simulationCount (-0 for a negative count); not a
   *         number when the pair has no margin, or when the concentration
   *         scale or a gamma shape is not a finite number >= 0 (scale > 0)
   */
  float computeSignificance(Individual& mother, Individual& child, Population& population, int simulationCount,
                            float observedMargin, unsigned long seed);
  /** Draws the replicates of a ranked pair with generator and counts them as they come, with every thread. */
  void runReplicates(FatherPair& pair, Population& population, int simulationCount, gsl_rng* generator);
  /** Draws the replicates of a started pair on the calling thread alone and keeps them in the pair. */
  void drawReplicates(FatherPair& pair, int simulationCount, const std::function<void()>& replicateDone);
  /** Counts the kept replicates of a ranked pair (none when it has no setup or no margin). */
  void countKeptReplicates(FatherPair& pair, int simulationCount);

  /** A generator of the type GSL_RNG_TYPE names (MT19937 without it), set to seed. */
  static GeneratorHandle seededGenerator(unsigned long seed);
  /** Reads GSL_RNG_TYPE as every pair's generator will; throws for an unknown type. */
  static void checkGeneratorType();
  /** @return the seconds since midnight UTC, the seed of each pair's generator. */
  static unsigned long clockSeed();

  /**
   * Fills average (freshly default-constructed) with the mean linear entries
   * of the usable candidates at each locus, its depth list with their number,
   * and estimates the concentration scale of the Dirichlet draws.
   * @return the scale; not checked here (it may be infinite, negative or not a number)
   */
  float estimateParam(Individual& mother, Individual& child, Population& population, Individual& average);
  /**
   * Redraws, in linear scale, every usable locus of every usable candidate of
   * simulated (the copy of population) from a Dirichlet distribution with
   * parameters depth * scale * average entry; other loci are left alone.
   * Every shape must be drawable (see hasDrawableShapes).
   */
  void simulatePop(Individual& mother, Individual& child, Individual& average, Population& population,
                   Population& simulated, float scale, gsl_rng* generator);
  /** @return best minus second-best score among the simulated candidates;
   *  not a number when fewer than two get a finite score. */
  float computeDelta(Individual& mother, Individual& child, Population& simulated);
  /** @return whether scale is finite and positive and every gamma shape that
   *  simulatePop would draw with is finite and not negative (nor -0). */
  bool hasDrawableShapes(Individual& mother, Individual& child, Individual& average, Population& population,
                         float scale);

private:
  /** The usable candidates of the pair, each checked to have every locus and depth. */
  std::vector<int> checkedCandidates(Individual& mother, Individual& child, Population& population);
  /** Calls visit(i, j) for every usable candidate i and every locus j usable for it, in that order. */
  template <class Visit>
  void forEachUsableLocus(Individual& mother, Individual& child, Population& population, Visit visit);
  /** Estimates the average and the scale and lists the candidates. @return false when some shape is not drawable */
  bool prepareSimulation(Individual& mother, Individual& child, Population& population, SimulationSetup& setup);
  ReplicatePipeline pipelineOf(const FatherPair& pair, const SimulationSetup& setup) const;
  /** Records the sample sizes of a replicate and ranks its candidates. @return its margin */
  float rankReplicate(const std::vector<int>& candidates, const ReplicatePipeline::Result& result);
  /** Sorts hits (pivots from the shared generator). @return best minus runner-up; not a number without one. */
  static float rankedMargin(KESTO::Vector<Hit>& hits);

  RunContext& context;
  CandidateScoring& scoring;
  ProgressReport progress;
  KESTO::Vector<Hit> simulatedHits;  ///< the replicates' hit list, kept to reuse its storage
};

#endif
