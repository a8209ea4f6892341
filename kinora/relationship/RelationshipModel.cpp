/*
 * Builds, for one site's ALT frequency, the joint genotype laws of mother, child and candidate
 * under each of the seven relationships and mixes mistyping into all but U. pairSiteVectors then
 * weights those laws by a pair's mother and child likelihoods, leaving per-candidate-genotype
 * vectors scaled by the unrelated one.
 */
#include "kinora/relationship/RelationshipModel.h"

#include "kinora/relationship/MendelianTerms.h"

namespace {

const char* const NAMES[NUM_RELATIONSHIPS] = {"U", "PO", "HSp", "FS", "HSm", "O", "MGF"};

}  // namespace

const char* relationshipName(int relationship) {
  // Out-of-range numbers, NUM_RELATIONSHIPS itself included, print as ?.
  return relationship >= 0 && relationship < NUM_RELATIONSHIPS ? NAMES[relationship] : "?";
}

RelationshipModel::RelationshipModel(double mistypingRate) : mistypingRate(mistypingRate) {}

void RelationshipModel::jointLaws(double q, double laws[NUM_RELATIONSHIPS][27]) const {
  // Every product below is the straightforward one, only computed once
  // where it does not depend on b.
  const MendelianTerms terms(q);
  const auto& transmission = terms.transmission;
  const auto& pi = terms.pi;
  const auto& randomMate = terms.randomMate;

  for (int a = 0; a < 3; ++a) {
    for (int c = 0; c < 3; ++c) {
      // Shared by the U, HSm and O laws, whose candidate part alone differs.
      const double motherChild = pi[a] * randomMate[c][a];
      // pi(f) T(c | a, f), the father's part of both sib laws
      const double father[3] = {pi[0] * transmission[a][0][c], pi[1] * transmission[a][1][c],
                                pi[2] * transmission[a][2][c]};
      for (int b = 0; b < 3; ++b) {
        // For example, a = 1, c = 2, b = 0 is entry 9 + 6 + 0 = 15.
        const int k = a * 9 + c * 3 + b;
        double paternalHalfSib = 0.0;
        double fullSib = 0.0;
        for (int f = 0; f < 3; ++f) {
          paternalHalfSib += father[f] * randomMate[b][f];
          fullSib += father[f] * transmission[a][f][b];
        }
        laws[REL_U][k] = motherChild * pi[b];
        laws[REL_PO][k] = pi[a] * pi[b] * transmission[a][b][c];
        laws[REL_HSP][k] = pi[a] * paternalHalfSib;
        laws[REL_FS][k] = pi[a] * fullSib;
        laws[REL_HSM][k] = motherChild * randomMate[b][a];
        laws[REL_O][k] = motherChild * randomMate[b][c];
        laws[REL_MGF][k] = pi[b] * randomMate[a][b] * randomMate[c][a];
      }
    }
  }
  const double e = mistypingRate;
  // Starts at 1, so U stays unmixed and serves as the mixing law; e = 0 leaves every law
  // unchanged.
  for (int r = 1; r < NUM_RELATIONSHIPS; ++r)
    for (int k = 0; k < 27; ++k) laws[r][k] = (1.0 - e) * laws[r][k] + e * laws[REL_U][k];
}

void RelationshipModel::pairSiteVectors(const double laws[NUM_RELATIONSHIPS][27], const double mother[3],
                                        const double child[3], double vectors[3 * NUM_RELATIONSHIPS]) {
  double weight[9];
  for (int a = 0; a < 3; ++a)
    for (int c = 0; c < 3; ++c) weight[a * 3 + c] = mother[a] * child[c];
  for (int r = 0; r < NUM_RELATIONSHIPS; ++r) {
    for (int b = 0; b < 3; ++b) {
      double sum = 0.0;
      for (int ac = 0; ac < 9; ++ac) sum += weight[ac] * laws[r][ac * 3 + b];
      vectors[3 * r + b] = sum;
    }
  }
  // The scale cancels in every ratio u_R / u_U but keeps the stored values near one.
  const double scale = 1.0 / ((vectors[0] + vectors[1]) + vectors[2]);
  for (int k = 0; k < 3 * NUM_RELATIONSHIPS; ++k) vectors[k] *= scale;
}
