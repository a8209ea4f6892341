/*
 * Gives each pairwise relationship a short name and fills the joint genotype laws of a pair at one
 * site. Every law is a mixture of the unrelated law U and the parent-offspring law PO, with full
 * sibs also taking an identical-genotype term.
 */
#include "kinora/relationship/ParentChildModel.h"

#include "kinora/relationship/MendelianTerms.h"

namespace {

const char* const NAMES[NUM_PAIRWISE] = {"U", "PO", "FS", "2nd"};

}  // namespace

const char* pairwiseName(int relationship) {
  return relationship >= 0 && relationship < NUM_PAIRWISE ? NAMES[relationship] : "?";
}

ParentChildModel::ParentChildModel(double mistypingRate) : mistypingRate(mistypingRate) {}

void ParentChildModel::jointLaws(double altFreq, double laws[NUM_PAIRWISE][9]) const {
  const MendelianTerms terms(altFreq);
  for (int a = 0; a < 3; ++a) {
    for (int c = 0; c < 3; ++c) {
      const int k = a * 3 + c;
      const double unrelated = terms.pi[a] * terms.pi[c];
      const double parentOffspring = terms.pi[a] * terms.randomMate[c][a];
      // Full sibs share both alleles (IBD 2) a quarter of the time.
      const double identical = a == c ? terms.pi[a] : 0.0;
      laws[PW_U][k] = unrelated;
      laws[PW_PO][k] = parentOffspring;
      // Full sibs share 0, 1 or 2 alleles IBD with chances 1/4, 1/2, 1/4, so their law mixes U, PO
      // and the identical law in those weights.
      laws[PW_FS][k] = (0.25 * unrelated + 0.5 * parentOffspring) + 0.25 * identical;
      laws[PW_SECOND][k] = 0.5 * unrelated + 0.5 * parentOffspring;
    }
  }
  const double e = mistypingRate;
  // Starting at 1 leaves U unmixed so that it can serve as the mixing law; with e = 0.01, a PO law
  // of 0 for opposite homozygotes becomes 0.01 pi(a) pi(c).
  for (int r = 1; r < NUM_PAIRWISE; ++r)
    for (int k = 0; k < 9; ++k) laws[r][k] = (1.0 - e) * laws[r][k] + e * laws[PW_U][k];
}
