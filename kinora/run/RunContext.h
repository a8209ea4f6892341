#ifndef KINORA_RUNCONTEXT_H
#define KINORA_RUNCONTEXT_H

#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "KESTO/String.h"
#include "KESTO/Vector.h"
#include "KESTO/WorkerPool.h"
#include "kinora/bothparents/CandidatePairs.h"
#include "kinora/run/MateEligibility.h"
#include "kinora/run/RunOptions.h"
#include "kinora/run/SampleSizeTally.h"
#include "kinora/scoring/JointScorer.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "model/Individual.h"
#include "model/Population.h"
#include "popfile/KinReader.h"

/**
 * What every mode of a run starts from: the options, the loaded population
 * with its reference-allele frequencies and ID index, the mating eligibility,
 * the usable candidates of a pair, the threads, the sample sizes collected
 * and the end-of-run lines. The modes receive it; it knows none of them.
 */
class RunContext {
public:
  explicit RunContext(const RunOptions& options);
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  /**
   * Loads the population file with reader (which the modes keep using),
   * checks that every individual has one locus per site of the loci line,
   * copies the reference-allele frequencies, converts the population to
   * natural logarithms unless keepLinear, indexes the IDs and sets up the
   * eligibility matrix (every pair eligible, or the pairs of the list when
   * useEligibilityList).
   */
  void startUp(const KESTO::String& populationFile, KinReader& reader, bool useEligibilityList,
               const KESTO::String& eligibilityFile, bool keepLinear = false);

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
   * The members of population (the loaded one or a copy of it) scored for
   * the pair, in population order: each whose ID is neither the child's nor
   * the mother's and who may have mated with the mother.
   */
  std::vector<int> usableCandidates(const Individual& mother, const Individual& child, const Population& population);
  /** @return the pairs of members that may be a child's parents: all, or those the list allows. */
  CandidatePairs candidateParentPairs() const;
  /** Throws when a pair record's individual has another number of loci than the population. */
  void checkPairLoci(const Individual& individual, const char* role, long long recordIndex) const;

  /**
   * The end of a run: an empty line when blankLine, the mean sample size
   * and, with -w, the sum and the count behind it in their file.
   */
  void writeRunEnd(std::ostream& out, bool blankLine);

  /** The threads of the run (-t), started on first use. */
  KESTO::WorkerPool& workers();
  /** The value codes of the loaded population, built on first use (after startUp). */
  const SiteValueCodes& getSiteValueCodes();

  const RunOptions& getOptions() const { return options; }
  RunOptions& getOptions() { return options; }
  Population& getPopulation() { return population; }
  KESTO::Vector<float>& getRefFreqs() { return refFreqs; }
  const MateEligibility& getEligibility() const { return eligible; }
  const JointScorer& getScorer() const { return scorer; }
  SampleSizeTally& getSampleSizes() { return sampleSizes; }
  const SampleSizeTally& getSampleSizes() const { return sampleSizes; }

private:
  /** Scores a site whose frequency is not a number from 0 to 1 as one without AF, with one warning for all. */
  void replaceUnusableFrequencies(const KESTO::String& populationFile);
  void checkPopulationNotEmpty(const KESTO::String& populationFile);
  void checkPopulationLoci(const KESTO::String& populationFile);
  void writeSampleSizes();

  RunOptions options;
  Population population;
  MateEligibility eligible;
  /** Each ID's population index: the last member with that ID. A hash table that grows with the population. */
  std::unordered_map<std::string, int> nameToIndex;
  /** Index under which member i's ID is indexed: i, or a later member sharing the ID. */
  std::vector<int> indexOfMember;
  KESTO::Vector<float> refFreqs;
  JointScorer scorer;
  SampleSizeTally sampleSizes;
  std::unique_ptr<KESTO::WorkerPool> workerPool;
  std::unique_ptr<SiteValueCodes> siteValueCodes;
};

#endif
