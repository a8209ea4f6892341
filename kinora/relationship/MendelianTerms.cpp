/*
 * Builds the Mendelian pieces at one ALT frequency: the founder law, the shared transmission table
 * copied into doubles, and Tr(x | y) derived from both.
 */
#include "kinora/relationship/MendelianTerms.h"

#include "model/TransmissionTable.h"

namespace {

const TransmissionTable TRANSMISSION;

}  // namespace

MendelianTerms::MendelianTerms(double q) : pi{(1.0 - q) * (1.0 - q), 2.0 * q * (1.0 - q), q * q} {
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int c = 0; c < 3; ++c) transmission[a][b][c] = static_cast<double>(TRANSMISSION.lookup(a, b, c));
  // Tr averages T(x | y, m) over the mate's genotype m, each weighted by pi(m).
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      randomMate[x][y] =
          (pi[0] * transmission[y][0][x] + pi[1] * transmission[y][1][x]) + pi[2] * transmission[y][2][x];
}
