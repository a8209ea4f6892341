#ifndef KINORA_APPLICATION_H
#define KINORA_APPLICATION_H

#include <gsl/gsl_rng.h>

#include <functional>

#include "KESTO/String.h"
#include "KESTO/Vector.h"
#include "KESTO/WorkerPool.h"
#include "kinora/father/FatherMode.h"
#include "kinora/run/RunContext.h"
#include "kinora/run/RunOptions.h"
#include "kinora/run/SampleSizeTally.h"
#include "model/Allele.h"
#include "model/Individual.h"
#include "model/Population.h"
#include "popfile/KinReader.h"

/** Number of top candidates that get a posterior line (option -p). */
extern int NUM_CONTENDERS;

/**
 * The kinora program: reads the options, starts the run up (RunContext) and
 * runs the one mode they select: father inference for mother-child pairs
 * (FatherMode), both-parents inference (BothParentsMode), the similarity
 * matrix (SimilarityMode) or the relationship mode (RelationshipMode).
 * The other members are the program's long-standing entry points, each
 * handing over to the part that does the work. Every failure is thrown.
 */
class Application {
public:
  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /** Parses the command line, loads the population and runs one mode.
   *  @return 0; throws the usage text or the first error. */
  int main(int argc, char** argv);
  /** Sets the options the modes read (main does it from the command line). */
  void setOptions(const RunOptions& runOptions);
  void setUseMotherMissing(bool use) { context.getOptions().useMotherMissing = use; }

  // Start-up: see RunContext.
  void startUp(const KESTO::String& populationFile, KinReader& reader, bool useEligibilityList,
               const KESTO::String& eligibilityFile) {
    context.startUp(populationFile, reader, useEligibilityList, eligibilityFile);
  }
  void mapNames() { context.mapNames(); }
  int lookupID(const KESTO::String& id) { return context.lookupID(id); }
  bool areEligibleMates(const KESTO::String& first, const KESTO::String& second) {
    return context.areEligibleMates(first, second);
  }
  void loadEligibleMates(const KESTO::String& fileName) { context.loadEligibleMates(fileName); }

  // Father inference: see FatherMode, CandidateScoring and Significance.
  void inferFather(const KESTO::String& pairsFile, KinReader& reader, int first, int last, int simulationCount) {
    father.inferFather(pairsFile, reader, first, last, simulationCount);
  }
  void infer(Individual& mother, Individual& child, Population& population, int simulationCount) {
    father.infer(mother, child, population, simulationCount);
  }
  float computeJoint(Individual& mother, Individual& child, Individual& candidate, int& lociUsed) {
    return father.getScoring().computeJoint(mother, child, candidate, lociUsed);
  }
  float getBackgroundFreq(Allele genotype, int site) { return father.getScoring().getBackgroundFreq(genotype, site); }
  float computeSignificance(Individual& mother, Individual& child, Population& population, int simulationCount,
                            float observedMargin, unsigned long seed) {
    return father.getSignificance().computeSignificance(mother, child, population, simulationCount, observedMargin,
                                                        seed);
  }
  float estimateParam(Individual& mother, Individual& child, Population& population, Individual& average) {
    return father.getSignificance().estimateParam(mother, child, population, average);
  }
  void simulatePop(Individual& mother, Individual& child, Individual& average, Population& population,
                   Population& simulated, float scale, gsl_rng* generator) {
    father.getSignificance().simulatePop(mother, child, average, population, simulated, scale, generator);
  }
  float computeDelta(Individual& mother, Individual& child, Population& simulated) {
    return father.getSignificance().computeDelta(mother, child, simulated);
  }
  bool hasDrawableShapes(Individual& mother, Individual& child, Individual& average, Population& population,
                         float scale) {
    return father.getSignificance().hasDrawableShapes(mother, child, average, population, scale);
  }
  static void checkGeneratorType() { Significance::checkGeneratorType(); }
  static unsigned long clockSeed() { return Significance::clockSeed(); }
  void setSeedSource(const std::function<unsigned long()>& source) { father.setSeedSource(source); }

  // The other modes.
  /** Both-parents inference (-b) of the children of filename; see BothParentsMode. */
  void inferBothParents(const KESTO::String& filename, KinReader& reader);
  /** The similarity matrix (-s); see SimilarityMode. */
  void outputSimilarityScore(const KESTO::String& filename, KinReader& reader);
  float computeSScore(Individual& a, Individual& b);

  Population& getPopulation() { return context.getPopulation(); }
  KESTO::Vector<float>& getRefFreqs() { return context.getRefFreqs(); }
  const SampleSizeTally& getSampleSizes() const { return context.getSampleSizes(); }
  SampleSizeTally& getSampleSizes() { return context.getSampleSizes(); }
  const RunOptions& getOptions() const { return context.getOptions(); }
  KESTO::WorkerPool& workers() { return context.workers(); }

private:
  /** Throws when an output (-w, -O) is one of the inputs or the other output, before anything is read or written. */
  static void refuseOverwritingInputs(const RunOptions& options);

  RunContext context;
  FatherMode father;
};

#endif
