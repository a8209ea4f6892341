#ifndef KINORA_APPLICATION_H
#define KINORA_APPLICATION_H

#include <gsl/gsl_rng.h>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "KESTO/Regex.h"
#include "KESTO/String.h"
#include "KESTO/StringMap.h"
#include "KESTO/Vector.h"
#include "KESTO/WorkerPool.h"
#include "kinora/bothparents/CandidatePairs.h"
#include "kinora/scoring/Hit.h"
#include "kinora/scoring/JointScorer.h"
#include "kinora/run/MateEligibility.h"
#include "kinora/run/ProgressLine.h"
#include "kinora/father/ReplicatePipeline.h"
#include "kinora/run/RunOptions.h"
#include "kinora/run/SampleSizeTally.h"
#include "kinora/scoring/SharedValueScorer.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "model/Allele.h"
#include "model/Individual.h"
#include "model/Population.h"
#include "popfile/KinReader.h"

class PairRecordReader;

/** Number of top candidates that get a posterior line (option -p). */
extern int NUM_CONTENDERS;

/**
 * The kinora program: options, start-up state shared by the modes (the
 * log-scale population, the ID index, the mating eligibility matrix, the
 * reference-allele frequencies and the collected sample sizes) and the three
 * modes: father inference for mother-child pairs, both-parents inference and
 * the similarity matrix. Results go to standard output; every failure is
 * thrown.
 */
class Application {
public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /** Parses the command line, loads the population and runs one mode.
   *  @return 0; throws the usage text or the first error. */
  int main(int argc, char** argv);
  /** Sets the options the modes read (main does it from the command line). */
  void setOptions(const RunOptions& runOptions);

  /**
   * Loads the population file with reader (which the modes keep using),
   * checks that every individual has one locus per site of the loci line,
   * copies the reference-allele frequencies, converts the population to
   * natural logarithms, indexes the IDs and sets up the eligibility matrix
   * (every pair eligible, or the pairs of the list when useEligibilityList).
   */
  void startUp(const KESTO::String& populationFile, KinReader& reader, bool useEligibilityList,
               const KESTO::String& eligibilityFile);

  void mapNames();
  /** @return the population index of id (the later one for a shared ID), or -1 when absent. */
  int lookupID(const KESTO::String& id);
  /** @return whether the two individuals may have mated; IDs outside the
   *  population may mate with anyone only when no eligibility list is loaded. */
  bool areEligibleMates(const KESTO::String& first, const KESTO::String& second);
  /**
   * Reads the eligibility list: one pair of IDs per line; lines naming an ID
   * outside the population are ignored, with one warning for all of them.
   */
  void loadEligibleMates(const KESTO::String& fileName);

  /**
   * Pairs driver: scores the records first..last of the pairs file, then
   * prints an empty line and the mean sample size. With -n and several
   * threads, as many pairs as threads are read ahead and simulated side by
   * side, one thread each; they are ranked and printed in pair order.
   */
  void inferFather(const KESTO::String& pairsFile, KinReader& reader, int first, int last, int simulationCount);
  /** Ranks every other population member as the child's father and prints the result line. */
  void infer(Individual& mother, Individual& child, Population& population, int simulationCount);
  /**
   * Whether population member candidateIndex is scored for the pair: its ID
   * is neither the child's nor the mother's, and it may have mated with the
   * mother (motherIndex -1 for a mother outside the population).
   */
  bool isUsableCandidate(const Individual& mother, const Individual& child, int motherIndex,
                         const Individual& candidate, int candidateIndex) const;
  /**
   * Score of father as the father of child with mother (all log scale);
   * negative infinity, and nothing recorded, for a pair that may not mate.
   * @param lociUsed  set to the number of usable sites, also appended to the sample sizes
   */
  float computeJoint(Individual& mother, Individual& child, Individual& father, int& lociUsed);
  /** @return the Hardy-Weinberg frequency of genotype at site. */
  float getBackgroundFreq(Allele genotype, int site);

  /**
   * Both-parents driver: ranks the candidate parent pairs of each child of
   * the file (individual records, the records first..last), then prints the
   * mean sample size.
   */
  void inferBothParents(const KESTO::String& filename, KinReader& reader);

  /** Prints the similarity of every ordered pair of the population, one row per individual. */
  void outputSimilarityScore(const KESTO::String& filename, KinReader& reader);
  /** @return the mean over the loci present in both of the probability of an equal genotype. */
  float computeSScore(Individual& a, Individual& b);

  // Significance column (option -n), implemented in Significance.cpp.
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
  /** Reads GSL_RNG_TYPE as every pair's generator will; throws for an unknown type. */
  static void checkGeneratorType();
  /** @return the seconds since midnight UTC, the seed of each pair's generator. */
  static unsigned long clockSeed();
  /** Sets what gives each pair's seed, read in pair order when its simulation starts (clockSeed unless set). */
  void setSeedSource(const std::function<unsigned long()>& source) { seedSource = source; }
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

  /** The threads of the run (-t), started on first use. */
  KESTO::WorkerPool& workers();
  /** The value codes of the loaded population, built on first use (after startUp). */
  const SiteValueCodes& getSiteValueCodes();

  Population& getPopulation() { return population; }
  KESTO::Vector<float>& getRefFreqs() { return refFreqs; }
  const SampleSizeTally& getSampleSizes() const { return sampleSizes; }
  SampleSizeTally& getSampleSizes() { return sampleSizes; }
  const RunOptions& getOptions() const { return options; }
  /** Throws when a pair record's individual has another number of loci than the population. */
  void checkPairLoci(Individual& individual, const char* role, long long recordIndex);
  /** With -w, writes the sum and the count behind the mean sample size to its file. */
  void writeSampleSizes();
  void setUseMotherMissing(bool use) { options.useMotherMissing = use; }

private:
  /** What the result line of one pair reports, computed before anything is printed. */
  struct PairResult {
    KESTO::Vector<Hit> hits;  ///< ranked candidates, best first
    float logSum;             ///< log of the sum of exp(score) over the ranked candidates
    float margin;             ///< best minus runner-up; not a number without a runner-up
    float significance;       ///< the -n column; not a number when it cannot be computed
  };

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

  /** A pair of a batch run side by side with others. */
  struct PendingPair {
    std::unique_ptr<Individual> mother, child;  ///< on the log scale
    PairResult result;
    GeneratorHandle generator;                          ///< set when the replicates run (two ranked candidates)
    std::unique_ptr<SimulationSetup> setup;             ///< null when no replicate could be drawn
    std::vector<ReplicatePipeline::Result> replicates;  ///< kept, in order, until the pair's ranking turn
    std::exception_ptr failure;                         ///< what stopped the pair, raised at its turn
  };

  void checkPopulationLoci(const KESTO::String& populationFile);
  void checkPopulationNotEmpty(const KESTO::String& populationFile);
  /**
   * Reads records until capacity pairs of the window first..last are in
   * batch, the window ends or the file does.
   * @return whether records may follow
   */
  bool readPairs(PairRecordReader& pairs, int first, int last, size_t capacity, std::vector<PendingPair>& batch);
  // Pairs side by side (-n with several threads), implemented in SideBySidePairs.cpp.
  /** Infers the pairs of batch with their replicates side by side; prints them in order. */
  void inferSideBySide(std::vector<PendingPair>& batch, int simulationCount);
  /** Scores the real candidates of each pair and sets up its generator, in pair order. @return the pairs started */
  size_t startPairs(std::vector<PendingPair>& batch);
  /** Draws and scores the replicates of the started pairs, one pair per thread. */
  void simulatePairs(std::vector<PendingPair>& batch, size_t started, int simulationCount);
  /** Ranks a simulated pair and its kept replicates, and prints it. */
  void finishPair(PendingPair& pair, int simulationCount);
  /** The hits of a pair and the log of the sum of their exp(score). */
  void collectPairHits(Individual& mother, Individual& child, Population& population, PairResult& result);
  /** Sorts the hits (pivots from the shared generator) and takes the margin. */
  void rankPairHits(PairResult& result);
  /** Prints the result and posterior lines of a pair and counts it done. */
  void reportPair(Individual& mother, Individual& child, Population& population, int simulationCount,
                  const PairResult& result);
  void writeResultLine(Individual& mother, Individual& child, Population& population, const PairResult& result);
  void writePosteriorLines(Population& population, const PairResult& result);
  void reportMissingSignificance();
  /**
   * Scores every usable candidate of population and appends a Hit for each
   * finite score to hits, in population order.
   */
  void collectHits(Individual& mother, Individual& child, Population& population, KESTO::Vector<Hit>& hits);
  /** collectHits for the loaded population, with shared-value scoring spread over the threads. */
  void collectHitsShared(Individual& mother, Individual& child, KESTO::Vector<Hit>& hits);
  /** Score of candidateIndex, after the caller checked it is usable; records its loci count. */
  float scoreCandidate(Individual& mother, Individual& child, Individual& candidate, int& lociUsed);
  /** @return the pairs of members that may be a child's parents: all, or those the list allows. */
  CandidatePairs candidateParentPairs() const;
  /**
   * Calls visit(i, j) for every usable candidate i of the pair, in
   * population order, and every locus j usable for it, in locus order (the
   * scoring's tests of both).
   */
  /** Calls visit(i) for every usable candidate i of the pair, in population order. */
  template <class Visit>
  void forEachUsableCandidate(Individual& mother, Individual& child, Population& population, Visit visit);
  /** Sorts hits (pivots from the shared generator). @return best minus runner-up; not a number without one. */
  static float rankedMargin(KESTO::Vector<Hit>& hits);
  template <class Visit>
  void forEachUsableLocus(Individual& mother, Individual& child, Population& population, Visit visit);
  float runReplicates(Individual& mother, Individual& child, Population& population, int simulationCount,
                      float observedMargin, gsl_rng* generator);
  /** A generator of the type GSL_RNG_TYPE names (MT19937 without it), set to seed. */
  static GeneratorHandle seededGenerator(unsigned long seed);
  /** Estimates the average and the scale and lists the candidates. @return false when some shape is not drawable */
  bool prepareSimulation(Individual& mother, Individual& child, Population& population, SimulationSetup& setup);
  /** Records the sample sizes of a replicate and ranks its candidates. @return its margin */
  float rankReplicate(const std::vector<int>& candidates, const ReplicatePipeline::Result& result);

  Population population;
  MateEligibility eligible;
  KESTO::StringMap<int> nameToIndex;
  /** Index under which member i's ID is indexed: i, or a later member sharing the ID. */
  std::vector<int> indexOfMember;
  KESTO::Vector<float> refFreqs;
  SampleSizeTally sampleSizes;
  RunOptions options;
  long long pairsWithoutSignificance;
  JointScorer scorer;
  KESTO::Vector<Hit> simulatedHits;  ///< computeDelta's hit list, kept to reuse its storage
  /** Redraws the progress line: pairs done, their rate and, during -n, the replicates of the pairs running. */
  void showProgress(int replicatesDone, int replicates, int pairsRunning = 1);

  ProgressLine progress;
  std::function<unsigned long()> seedSource;
  long long pairsDone = 0;
  std::unique_ptr<KESTO::WorkerPool> workerPool;
  std::unique_ptr<SiteValueCodes> siteValueCodes;
  std::unique_ptr<SharedValueScorer> sharedScorer;
};

#endif
