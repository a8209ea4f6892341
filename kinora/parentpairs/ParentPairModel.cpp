/*
 * Builds, for one site, the joint law of the first candidate's, the child's and the second
 * candidate's genotypes under each pair hypothesis. The laws use Hardy-Weinberg priors from the
 * ALT frequency and Mendelian transmission, with mistyping mixed in. childSiteMatrices then
 * collapses each law over the child's genotype weights into a 3x3 matrix, scaled so the U matrix
 * sums to 1. jointLaws must therefore run before childSiteMatrices, once per site.
 */
#include "kinora/parentpairs/ParentPairModel.h"

#include "model/TransmissionTable.h"

namespace {

// Indexed in PairHypothesis order and must stay aligned with it.
const char* const NAMES[NUM_PAIR_HYPOTHESES] = {"U",         "parents",       "P1",          "P2",    "P1+FS", "P1+HS",
                                                "P1+GP",     "P1+O",          "P2+FS",       "P2+HS", "P2+GP", "P2+O",
                                                "GP_couple", "2nd_two_sides", "2nd_one_side"};

const TransmissionTable TRANSMISSION;

}  // namespace

const char* pairHypothesisName(int hypothesis) {
  // An index outside the enum gives "?".
  return hypothesis >= 0 && hypothesis < NUM_PAIR_HYPOTHESES ? NAMES[hypothesis] : "?";
}

ParentPairModel::ParentPairModel(double mistypingRate) : mistypingRate(mistypingRate) {}

void ParentPairModel::jointLaws(double q, double laws[NUM_PAIR_HYPOTHESES][27]) const {
  // T(c | x, y) at [x][y][c]
  double mendel[3][3][3];
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int c = 0; c < 3; ++c) mendel[x][y][c] = static_cast<double>(TRANSMISSION.lookup(x, y, c));
  // Genotypes are indexed by ALT count 0 to 2. At q = 0.2 the priors are 0.64, 0.32 and 0.04.
  const double pi[3] = {(1.0 - q) * (1.0 - q), 2.0 * q * (1.0 - q), q * q};
  // randomMate[x][y] = Tr(x | y): offspring x of a parent y with a random mate.
  double randomMate[3][3];
  // Sums the child's law over the mate's genotype, weighted by its prior.
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      randomMate[x][y] = (pi[0] * mendel[y][0][x] + pi[1] * mendel[y][1][x]) + pi[2] * mendel[y][2][x];
  // linked[x][y] = pi(y) Tr(x | y): the joint law of a parent y and its child x, symmetric.
  double linked[3][3];
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) linked[x][y] = pi[y] * randomMate[x][y];

  // parentRelative[H][p][c][r]: one candidate p is a parent of c, the other r its relative
  // (FS, HS, GP, O); built once and placed for both orders.
  double parentRelative[4][3][3][3];
  // f is the child's other parent. A full sib r shares both p and f, and a half-sib r shares only
  // f. Entry 2 makes c and r children of p. The parent-child joint law is symmetric, so the same
  // entry also covers r as p's parent. Entry 3 makes r a child of c.
  for (int p = 0; p < 3; ++p)
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) {
        double fullSib = 0.0, halfSib = 0.0;
        for (int f = 0; f < 3; ++f) {
          const double other = pi[f] * mendel[p][f][c];
          fullSib += other * mendel[p][f][r];
          halfSib += other * randomMate[r][f];
        }
        parentRelative[0][p][c][r] = pi[p] * fullSib;
        parentRelative[1][p][c][r] = pi[p] * halfSib;
        parentRelative[2][p][c][r] = pi[p] * randomMate[c][p] * randomMate[r][p];
        parentRelative[3][p][c][r] = pi[p] * randomMate[c][p] * randomMate[r][c];
      }

  for (int b1 = 0; b1 < 3; ++b1)
    for (int c = 0; c < 3; ++c)
      for (int b2 = 0; b2 < 3; ++b2) {
        const int k = b1 * 9 + c * 3 + b2;
        // grandparents: b1 and b2 are the parents of f, a parent of c. oneSide: f is c's parent,
        // b1 is f's parent or child and b2 is f's child. bothSides: f and m are c's parents, with
        // b1 joined to f and b2 joined to m.
        double grandparents = 0.0, oneSide = 0.0, bothSides = 0.0;
        for (int f = 0; f < 3; ++f) {
          grandparents += mendel[b1][b2][f] * randomMate[c][f];
          oneSide += linked[b1][f] * randomMate[b2][f] * randomMate[c][f];
          for (int m = 0; m < 3; ++m) bothSides += linked[b1][f] * linked[b2][m] * mendel[f][m][c];
        }
        laws[PAIR_U][k] = pi[b1] * pi[c] * pi[b2];
        laws[PAIR_PARENTS][k] = pi[b1] * pi[b2] * mendel[b1][b2][c];
        laws[PAIR_FIRST][k] = pi[b1] * randomMate[c][b1] * pi[b2];
        laws[PAIR_SECOND][k] = pi[b2] * randomMate[c][b2] * pi[b1];
        // Relies on FS, HS, GP and O being consecutive in the enum for both roles. The second role
        // passes the members as (b2, b1).
        for (int r = 0; r < 4; ++r) {
          laws[PAIR_FIRST_FS + r][k] = parentRelative[r][b1][c][b2];
          laws[PAIR_SECOND_FS + r][k] = parentRelative[r][b2][c][b1];
        }
        laws[PAIR_GRANDPARENTS][k] = pi[b1] * pi[b2] * grandparents;
        laws[PAIR_BOTH_SIDES][k] = bothSides;
        laws[PAIR_ONE_SIDE][k] = oneSide;
      }
  const double e = mistypingRate;
  // Starts at 1 so U stays unmixed, and each mixed law still sums to 1 when both parts do.
  for (int h = 1; h < NUM_PAIR_HYPOTHESES; ++h)
    for (int k = 0; k < 27; ++k) laws[h][k] = (1.0 - e) * laws[h][k] + e * laws[PAIR_U][k];
}

void ParentPairModel::childSiteMatrices(const double laws[NUM_PAIR_HYPOTHESES][27], const float child[3],
                                        double matrices[MATRIX_SIZE]) {
  const double c0 = child[0], c1 = child[1], c2 = child[2];
  for (int h = 0; h < NUM_PAIR_HYPOTHESES; ++h)
    for (int b1 = 0; b1 < 3; ++b1)
      for (int b2 = 0; b2 < 3; ++b2) {
        // Starting at b1*9 + b2, offsets 0, 3 and 6 step through the child's genotype c.
        const double* law = laws[h] + b1 * 9 + b2;
        matrices[h * 9 + b1 * 3 + b2] = (c0 * law[0] + c1 * law[3]) + c2 * law[6];
      }
  double total = 0.0;
  for (int k = 0; k < 9; ++k) total += matrices[k];
  // Scaling every hypothesis by the same factor leaves each ratio to U unchanged.
  const double scale = 1.0 / total;
  for (int k = 0; k < MATRIX_SIZE; ++k) matrices[k] *= scale;
}
