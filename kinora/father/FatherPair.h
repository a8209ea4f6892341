#ifndef KINORA_FATHERPAIR_H
#define KINORA_FATHERPAIR_H

#include <gsl/gsl_rng.h>

#include <exception>
#include <memory>
#include <ostream>
#include <vector>

#include "KESTO/Vector.h"
#include "kinora/father/ReplicatePipeline.h"
#include "kinora/run/ResultColumn.h"
#include "kinora/scoring/Hit.h"
#include "model/Individual.h"
#include "model/Population.h"

/**
 * One mother-child pair of the father mode, from its hits to its result
 * line: the ranked candidates, the margin, the replicates of the
 * significance column and their exceedance count, and what stopped the pair.
 */
class FatherPair {
public:
  struct GeneratorRelease {
    void operator()(gsl_rng* generator) const { gsl_rng_free(generator); }
  };
  typedef std::unique_ptr<gsl_rng, GeneratorRelease> GeneratorHandle;

  /** What the replicates of one pair are drawn from. */
  struct SimulationSetup {
    Individual average;           ///< mean linear entries of the usable candidates
    float scale;                  ///< concentration scale
    std::vector<int> candidates;  ///< the usable candidates, in population order
  };

  /** A pair read from the pairs file, owned here (on the log scale). */
  FatherPair(std::unique_ptr<Individual> mother, std::unique_ptr<Individual> child);
  /** A pair its caller keeps. */
  FatherPair(Individual& mother, Individual& child) : mother(mother), child(child) {}
  FatherPair(FatherPair&&) = default;

  /** Sets the hits (population order) and the log of the sum of their exp(score). */
  void setHits(KESTO::Vector<Hit>&& hits);
  /** Sorts the hits (pivots from the shared generator) and takes the margin. */
  void rank();
  bool hasRunnerUp() const { return hits.size() >= 2; }

  /** Counts a replicate whose margin exceeds the pair's. */
  void countReplicate(float replicateMargin) {
    if (replicateMargin > margin) exceedances += 1.0f;
  }
  /** The significance column: the exceedances over simulationCount replicates. */
  void finishSignificance(int simulationCount) { significance = exceedances / static_cast<float>(simulationCount); }

  /** Mother, child, best ID, posterior, count and margin ("NA" for what does not exist), and the -n column. */
  void writeResultLine(std::ostream& out, const Population& population, bool withSignificance) const;
  /** The posterior lines of the first lines ranked candidates. */
  void writePosteriorLines(std::ostream& out, const Population& population, int lines) const;

  Individual& mother;
  Individual& child;
  KESTO::Vector<Hit> hits;            ///< ranked candidates, best first, after rank()
  float logSum = 0.0f;                ///< log of the sum of exp(score) over the ranked candidates
  float margin = 0.0f;                ///< best minus runner-up; not a number without a runner-up
  float significance = NOT_A_NUMBER;  ///< the -n column; not a number when it cannot be computed
  // Side by side only: the replicates are drawn first and counted at the pair's turn.
  GeneratorHandle generator;                          ///< set when the replicates run (two ranked candidates)
  std::unique_ptr<SimulationSetup> setup;             ///< null when no replicate could be drawn
  std::vector<ReplicatePipeline::Result> replicates;  ///< kept, in order, until the pair's turn
  std::exception_ptr failure;                         ///< what stopped the pair, raised at its turn

private:
  std::unique_ptr<Individual> ownedMother, ownedChild;
  float exceedances = 0.0f;
};

#endif
