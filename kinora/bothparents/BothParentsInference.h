#ifndef KINORA_BOTHPARENTSINFERENCE_H
#define KINORA_BOTHPARENTSINFERENCE_H

#include <istream>
#include <memory>
#include <ostream>
#include <vector>

#include "KESTO/Vector.h"
#include "KESTO/WorkerPool.h"
#include "kinora/bothparents/CandidatePairs.h"
#include "kinora/scoring/Hit.h"
#include "kinora/scoring/JointScorer.h"
#include "kinora/bothparents/ParentPairScan.h"
#include "kinora/run/ProgressLine.h"
#include "kinora/run/SampleSizeTally.h"
#include "kinora/scoring/SiteValueCodes.h"
#include "model/Individual.h"
#include "model/Population.h"
#include "popfile/KinReader.h"
#include "popfile/LineBlockReader.h"

/**
 * Both-parents inference: for each child, every candidate pair of parents
 * (two distinct individuals, neither of them the child) is scored, the pairs
 * are ranked, and one result line is written: child, first parent, second
 * parent (population order), posterior over the ranked pairs, sites used and
 * the margin over the runner-up; "NA" for what does not exist.
 */
class BothParentsInference {
public:
  struct Settings {
    bool useMissingParent = false;     ///< a site where one candidate lacks data is used (-m)
    int posteriorLines = 0;            ///< posterior lines of the top pairs after each result line (-p)
    ProgressLine* progress = nullptr;  ///< redrawn after each child, erased before its lines; none when null
  };

  /**
   * @param population  in the log scale; it, the scorer, the codes, the pool and out must outlive this object
   * @param codes       the population's site value codes
   * @param pairs       the pairs that may have mated, over the population's indices
   * @param pool        the threads that share each child's scan
   */
  BothParentsInference(const Population& population, const JointScorer& scorer, const SiteValueCodes& codes,
                       CandidatePairs pairs, KESTO::WorkerPool& pool, const Settings& settings, std::ostream& out);

  /**
   * Reads children one by one (individual records in the population file's
   * syntax, nothing between them but skipped lines) and infers the parents of
   * those whose index (0, 1, ... in file order) lies in first..last; reading
   * stops after index last. Lines are bounded as the population file's
   * individual lines are (reader has loaded it).
   * @param sourceName names the input in the message about a line too long
   * @return the number of child records read, the window's or not
   */
  long long inferChildren(std::istream& in, KinReader& reader, long long first, long long last,
                          SampleSizeTally& sampleSizes, const KESTO::String& sourceName = "children file");

  /** Ranks the candidate pairs of child (log scale) and writes its lines; appends
   *  each candidate pair's number of sites used to sampleSizes. */
  void inferChild(const Individual& child, SampleSizeTally& sampleSizes);

  /** Throws when a child record does not have the population's numSites loci. */
  static void checkChildLoci(const Individual& child, long long recordIndex, int numSites);

  /**
   * Reads child records from lines (individual records, nothing between
   * them but skipped lines) and calls visit(child, recordIndex) for those
   * whose index lies in first..last, their loci checked against numSites;
   * reading stops after index last.
   * @return the number of child records read, the window's or not
   */
  template <class Visit>
  static long long forEachChild(LineBlockReader& lines, long long first, long long last, int numSites, Visit visit) {
    long long recordIndex = 0;
    for (; recordIndex <= last; ++recordIndex) {
      std::unique_ptr<Individual> child(KinReader::loadIndividual(lines));
      if (!child) break;
      if (recordIndex < first) continue;
      checkChildLoci(*child, recordIndex, numSites);
      visit(*child, recordIndex);
    }
    return recordIndex;
  }

private:
  void collectHits(const Individual& child, SampleSizeTally& sampleSizes);
  void writeResult(const Individual& child, float logSum);
  void showProgress(long long childrenDone);

  const Population& population;
  CandidatePairs pairs;
  Settings settings;
  std::ostream& out;
  KESTO::WorkerPool& pool;
  ParentPairScan scan;
  std::vector<float> totals;  ///< per candidate pair: its score total, then its score
  std::vector<int> counts;    ///< per candidate pair: its number of usable sites
  std::vector<char> isChild;  ///< per individual: it has the child's ID
  KESTO::Vector<Hit> hits;    ///< ranked pairs; index is the pair number
  int numSites;
};

#endif
