#ifndef KINORA_RELATIONSHIPSCORER_H
#define KINORA_RELATIONSHIPSCORER_H

#include <vector>

#include "kinora/scoring/LinearGenotype.h"
#include "kinora/relationship/RelationshipModel.h"

/** One candidate's log-likelihood ratios against "unrelated" for one pair. */
struct RelationshipScore {
  int candidate = -1;                  ///< the caller's index of the candidate
  double lod[NUM_RELATIONSHIPS] = {};  ///< LOD_R; lod[REL_U] is 0
  double key = 0.0;                    ///< LOD_PO - max(0, every other LOD)
  int sites = 0;                       ///< sites that entered the LODs

  /** @return the best-fitting relationship other than PO (U on a tie with 0). */
  int alternative() const;
  /** Sets key from the LODs. */
  void computeKey();
};

/**
 * Scores candidates against one mother-child pair. setPair builds, once per
 * pair and site, the seven 3-vectors G_R of the model; a candidate then
 * costs 21 multiply-adds per site and one logarithm per relationship every
 * few sites (the ratios of a batch of sites are multiplied first).
 * A site adds nothing, exactly, when the candidate's locus is missing or
 * when both the mother's and the child's are.
 */
class RelationshipScorer {
public:
  /** Most sites whose ratios are multiplied before one logarithm is taken. */
  static constexpr int MAX_LOG_BATCH = 32;

  /**
   * @return how many ratios can be multiplied safely: each lies between the
   *         mistyping rate e and about 2/q^3 (q the smallest minor allele
   *         frequency), and their product must stay far inside double range;
   *         1 (a logarithm per site) without mistyping
   */
  static int logBatch(double mistypingRate, const std::vector<double>& altFreqs);
  int getLogBatch() const { return batch; }

  /** @param altFreqs ALT allele frequency of each site; kept by reference. */
  RelationshipScorer(const RelationshipModel& model, const std::vector<double>& altFreqs);

  int getNumSites() const { return static_cast<int>(altFreqs.size()); }

  /** Builds the pair's site vectors; both must have getNumSites() sites. */
  void setPair(const LinearGenotype& mother, const LinearGenotype& child);

  /** Scores candidate (getNumSites() sites) into score, leaving score.candidate alone. */
  void score(const LinearGenotype& candidate, RelationshipScore& score) const;

  /** @return the 21 site vectors of site j of the current pair. */
  const double* siteVectors(int j) const { return &vectors[3 * NUM_RELATIONSHIPS * static_cast<size_t>(j)]; }
  bool isInformative(int j) const { return informative[j] != 0; }

private:
  const RelationshipModel& model;
  const std::vector<double>& altFreqs;
  std::vector<double> vectors;
  std::vector<char> informative;
  int batch;
};

#endif
