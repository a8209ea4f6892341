#ifndef KINORA_REPLICATEPIPELINE_H
#define KINORA_REPLICATEPIPELINE_H

#include <gsl/gsl_rng.h>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "KESTO/WorkerPool.h"
#include "kinora/scoring/JointScorer.h"
#include "model/Individual.h"
#include "model/Population.h"

/**
 * The simulated populations of one mother-child pair, drawn and scored as a
 * pipeline. One thread draws every replicate's candidates in order (the
 * generator's order: candidates, then loci, then entries 0, 1, 2) into a
 * ring of slots, one candidate per slot; the other threads of the pool take
 * the drawn candidates and score them. The drawing thread scores too when
 * the ring is full, so a pool of one thread runs the whole in order.
 *
 * A candidate's simulated score is JointScorer::score of the candidate with
 * every usable locus redrawn and converted to natural logarithms in single
 * precision: a redrawn locus whose first entry is not finite after the
 * conversion counts as missing, as it does in the scoring.
 */
class ReplicatePipeline {
public:
  /** Score and loci used of each candidate of one replicate, in candidate order. */
  struct Result {
    std::vector<float> scores;
    std::vector<int> lociUsed;
  };

  /**
   * @param candidates  population indices of the usable candidates, in population order
   * @param average     mean linear entries of the usable candidates at each locus
   * @param scale       concentration scale; every gamma shape must be drawable
   */
  ReplicatePipeline(const JointScorer& scorer, const Population& population, const std::vector<int>& candidates,
                    const Locus* mother, const Locus* child, int numSites, bool useMotherMissing,
                    const Individual& average, float scale);

  /**
   * Runs count replicates from generator and calls finish(r, result) for
   * r = 0 .. count - 1 in that order, on the drawing thread, while later
   * replicates are being drawn. finish may use anything the other threads
   * do not (the library's shared generator, for one).
   */
  void run(int count, gsl_rng* generator, KESTO::WorkerPool& pool,
           const std::function<void(int, const Result&)>& finish);

  /**
   * What run gives, on the calling thread alone: draws and scores the
   * candidates of each replicate in turn and calls finish(r, result) after
   * replicate r. Several pairs' pipelines can run so side by side.
   */
  void runInOrder(int count, gsl_rng* generator, const std::function<void(int, const Result&)>& finish) const;

  /**
   * Draws candidate's usable loci: for each, three gamma draws with shapes
   * (depth * scale) * average entry, normalised by their sum; writes three
   * linear entries per usable locus to out, in locus order.
   * @return the number of loci drawn
   */
  static int drawLoci(const Locus* mother, const Locus* child, const Individual& candidate, const Individual& average,
                      int numSites, bool useMotherMissing, float scale, gsl_rng* generator, float* out);

  /** @return the gamma shape of an entry: (depth * scale) * averageEntry, in single precision. */
  static float gammaShape(int depth, float scale, float averageEntry) {
    float depthScale = static_cast<float>(depth) * scale;
    return depthScale * averageEntry;
  }

  /**
   * GSL's gamma sampler never returns for a shape that is not a number,
   * recurses until the stack overflows for a negative one, and returns
   * infinity for -0 and for an infinite shape.
   * @return whether shape is a finite number >= +0, the shapes that are drawn
   */
  static bool isDrawable(float shape) { return std::isfinite(shape) && !std::signbit(shape); }

private:
  enum SlotState { FREE, DRAWN, SCORING };
  struct Slot {
    SlotState state = FREE;
    int replicate = 0;
    int candidate = 0;  ///< position in the candidate list
    std::vector<float> entries;
  };

  void produce(int count, gsl_rng* generator, const std::function<void(int, const Result&)>& finish);
  void consume();
  /** Scores one drawn slot (taken under the lock, which is released meanwhile). */
  void scoreSlot(std::unique_lock<std::mutex>& lock, Slot& slot);
  float scoreDrawn(const Individual& candidate, const float* entries, int& lociUsed) const;
  /** @return a slot in state DRAWN, or nullptr. */
  Slot* findDrawn();
  /** Waits until every candidate of replicate is scored, scoring drawn slots meanwhile. */
  void awaitReplicate(std::unique_lock<std::mutex>& lock, int replicate);

  const JointScorer& scorer;
  const Population& population;
  const std::vector<int>& candidates;
  const Locus* mother;
  const Locus* child;
  int numSites;
  bool useMotherMissing;
  const Individual& average;
  float scale;

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Slot> slots;
  Result results[2];   ///< replicates r and r + 1, by parity
  int scoredCount[2];  ///< candidates scored of each
  bool drawingDone;
};

#endif
