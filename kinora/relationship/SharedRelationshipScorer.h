#ifndef KINORA_SHAREDRELATIONSHIPSCORER_H
#define KINORA_SHAREDRELATIONSHIPSCORER_H

#include <vector>

#include "KESTO/WorkerPool.h"
#include "kinora/scoring/LinearGenotype.h"
#include "kinora/relationship/RelationshipScorer.h"
#include "kinora/scoring/SiteValueCodes.h"

/**
 * Scores many candidates of one mother-child pair against the seven
 * relationships at once. At a coded site the six ratios of each distinct
 * candidate value are evaluated once per pair (RelationshipModel::
 * candidateRatios, the same arguments as RelationshipScorer::score) and
 * multiplied into the products of every candidate holding that value. Each
 * candidate's products still grow site by site in site order, with the
 * logarithms taken after the same sites, so every score is bit-identical to
 * RelationshipScorer::score. Uncoded sites are evaluated candidate by
 * candidate; when the candidates are few next to the distinct values, every
 * candidate is scored directly.
 *
 * One object scores one pair at a time; the scorer passed in holds the pair.
 */
class SharedRelationshipScorer {
public:
  /** Both must outlive the object; codes were built from individuals. */
  SharedRelationshipScorer(const SiteValueCodes& codes, const std::vector<LinearGenotype>& individuals);

  /**
   * scores[k] of individual candidates[k], as pairScorer.score gives it
   * (candidate fields left alone), over the threads of pool.
   * @param pairScorer  set to the pair; as many sites as the codes
   */
  void scoreCandidates(const RelationshipScorer& pairScorer, const std::vector<int>& candidates,
                       RelationshipScore* scores, KESTO::WorkerPool& pool);
  /** The same on the calling thread alone. */
  void scoreCandidates(const RelationshipScorer& pairScorer, const std::vector<int>& candidates,
                       RelationshipScore* scores);

  /**
   * A candidate outside the individuals whose values mostly lie among theirs
   * (a relative simulated for the calibration): its code at each site, or
   * NOT_AMONG_THEM where its value is not one of the site's.
   */
  struct OutsideCandidate {
    const LinearGenotype* individual;
    const SiteValueCodes::Code* codes;  ///< one per site; read at coded sites only
  };
  static constexpr SiteValueCodes::Code NOT_AMONG_THEM = 0xFFFF;

  /**
   * The same on the calling thread alone, and outside candidates into
   * outsideScores, each as pairScorer.score gives it: at a coded site an
   * outside candidate's value shares the ratios of the individuals' equal
   * value; elsewhere it is evaluated on its own.
   */
  void scoreCandidates(const RelationshipScorer& pairScorer, const std::vector<int>& candidates,
                       RelationshipScore* scores, const std::vector<OutsideCandidate>& outside,
                       RelationshipScore* outsideScores);

private:
  /** @return whether scoring candidate by candidate costs no more than sharing. */
  bool direct(int numCandidates) const;
  /** @param inWholeTable  whether each coded site's ratios lie in the table of every value (else in a block's) */
  void collectInformativeSites(const RelationshipScorer& pairScorer, bool inWholeTable);
  /** Lays out the ratios of informative sites first .. end - 1 in the block's table. */
  void placeInBlock(int first, int end);
  /** Ratios of every value of informative sites first .. end - 1 (positions in that list). */
  void valueRatios(const RelationshipScorer& pairScorer, int first, int end);
  /** @param computeRatios  whether to fill each block's table of ratios before the block (else every ratio is filled) */
  void accumulate(const RelationshipScorer& pairScorer, const int* candidates, int count, RelationshipScore* scores,
                  bool computeRatios, const std::vector<OutsideCandidate>& outside = {},
                  RelationshipScore* outsideScores = nullptr);
  struct InformativeSite;
  /** What RelationshipScorer::score keeps of one candidate while it passes the sites. */
  struct Progress {
    double product[NUM_RELATIONSHIPS - 1];
    double lod[NUM_RELATIONSHIPS - 1];
    int batched;
    int sites;
  };
  /** Multiplies the ratios of sites site .. end - 1 into the progress of two candidates. */
  void multiplyBlock(const RelationshipScorer& pairScorer, int batch, int first, int second,
                     const InformativeSite* site, const InformativeSite* end, Progress& firstProgress,
                     Progress& secondProgress) const;
  /** The same for one outside candidate. */
  void multiplyOutsideBlock(const RelationshipScorer& pairScorer, int batch, const OutsideCandidate& candidate,
                            const InformativeSite* site, const InformativeSite* end, Progress& progress) const;
  /** @return 1 with individual's ratios at uncoded site j in out; 0 with ratios 1 when its locus is missing. */
  int directRatios(const RelationshipScorer& pairScorer, int individual, int j,
                   double out[NUM_RELATIONSHIPS - 1]) const;
  static int directRatios(const RelationshipScorer& pairScorer, const LinearGenotype& individual, int j,
                          double out[NUM_RELATIONSHIPS - 1]);
  static void startProgress(Progress& progress);
  static void finish(const Progress& progress, RelationshipScore& score);

  /** A site where the mother or the child has data, and where its codes and ratios lie. */
  struct InformativeSite {
    int site;
    const SiteValueCodes::Code* codes;  ///< every individual's code; nullptr when the site is uncoded
    double* ratios;                     ///< six per code: u_R / u_U of that value, 1 for MISSING
  };

  const SiteValueCodes& codes;
  const std::vector<LinearGenotype>& individuals;
  std::vector<InformativeSite> informativeSites;
  /**
   * The ratios of every site and code (x * 1 is x exactly, so multiplying
   * by MISSING's changes nothing), filled by blocks of sites over a pool's
   * threads; allocated at the first such call. The calling thread alone
   * needs only one block's at a time.
   */
  std::vector<double> ratios;
  std::vector<double> blockRatios;
};

#endif
