#ifndef KINORA_FATHERMODE_H
#define KINORA_FATHERMODE_H

#include <functional>
#include <vector>

#include "KESTO/String.h"
#include "kinora/father/CandidateScoring.h"
#include "kinora/father/FatherPair.h"
#include "kinora/father/Significance.h"
#include "kinora/run/PairRecordReader.h"
#include "kinora/run/ProgressLine.h"
#include "kinora/run/RunContext.h"
#include "model/Individual.h"
#include "model/Population.h"
#include "popfile/KinReader.h"

/**
 * Father inference for the mother-child pairs of a pairs file: every usable
 * candidate of the population is scored as the child's father, ranked, and
 * one result line (posterior lines with -p, the significance column with
 * -n) is printed per pair, then the mean sample size.
 */
class FatherMode {
public:
  /** @param context started up: population loaded and converted to the log scale, IDs indexed */
  explicit FatherMode(RunContext& context);

  /**
   * Pairs driver: scores the records first..last of the pairs file, then
   * prints an empty line and the mean sample size. With -n and several
   * threads, as many pairs as threads are read ahead and simulated side by
   * side, one thread each; they are ranked and printed in pair order.
   */
  void inferFather(const KESTO::String& pairsFile, KinReader& reader, int first, int last, int simulationCount);
  /** Ranks every other population member as the child's father and prints the result line. */
  void infer(Individual& mother, Individual& child, Population& population, int simulationCount);

  /** Bytes the replicates kept by pairs side by side may take (1 GiB). */
  static constexpr double SIDE_BY_SIDE_BUDGET = 1024.0 * 1024.0 * 1024.0;
  /**
   * @return how many pairs run side by side with -n: one per thread, or 1
   *         (one after another, the same output) without -n, with one thread,
   *         or when their kept replicates would pass SIDE_BY_SIDE_BUDGET
   */
  static size_t pairsSideBySide(int simulationCount, int populationSize, int threads);

  /** Sets what gives each pair's seed, read in pair order when its simulation starts (clock seed unless set). */
  void setSeedSource(const std::function<unsigned long()>& source) { seedSource = source; }
  CandidateScoring& getScoring() { return scoring; }
  Significance& getSignificance() { return significance; }

private:
  /**
   * Reads records until capacity pairs of the window first..last are in
   * batch, the window ends or the file does.
   * @return whether records may follow
   */
  bool readPairs(PairRecordReader& pairs, int first, int last, size_t capacity, std::vector<FatherPair>& batch);
  /** Scores, ranks and simulates the pair with every thread, and prints it. */
  void inferAlone(FatherPair& pair, Population& population, int simulationCount);
  // Side by side: what reaches the output, and the draws from the library's
  // shared generator, are those of a run that takes the pairs one at a time.
  /** Infers the pairs of batch with their replicates side by side; prints them in order. */
  void inferSideBySide(std::vector<FatherPair>& batch, int simulationCount);
  /** Scores the real candidates of each pair and sets up its generator, in pair order. @return the pairs started */
  size_t startPairs(std::vector<FatherPair>& batch);
  /** Draws and scores the replicates of the started pairs, one pair per thread. */
  void simulatePairs(std::vector<FatherPair>& batch, size_t started, int simulationCount);
  /** Scores the real candidates of a pair (none when the child is its own mother). */
  void scorePair(FatherPair& pair, Population& population);
  /** Prints the result and posterior lines of a pair and counts it done. */
  void reportPair(const FatherPair& pair, const Population& population, int simulationCount);
  void reportMissingSignificance();
  /** Redraws the progress line: pairs done, their rate and, during -n, the replicates of the pairs running. */
  void showProgress(int replicatesDone, int replicates, int pairsRunning = 1);

  RunContext& context;
  CandidateScoring scoring;
  Significance significance;
  ProgressLine progress;
  std::function<unsigned long()> seedSource;
  long long pairsDone = 0;
  long long pairsWithoutSignificance = 0;
};

#endif
